# The geometry side of the conversion library: fluid bodies, model bodies and picked faces,
# skeleton building. Included by this folder's CMakeLists.txt.
target_sources(cad_abstraction_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fluid_bodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_bodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skeleton_building.cpp)
target_link_libraries(cad_abstraction_core PUBLIC standin_skeleton VRXTopolImpl ZNQ_Geometry)

# Their tests run on real geometry: host walls of the example models seen through the adapter.
tarnwell_add_test(NAME cad_abstraction_geometry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fluid_bodies_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/model_bodies_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/face_registry_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/skeleton_building_test.cpp
  LIBS cad_abstraction_core Brepsa ${TARNWELL_OCCT_LIBS} TIMEOUT 600)
tarnwell_path_definition(cad_abstraction_geometry_tests CAD1D_EXAMPLES SOURCE ${CMAKE_SOURCE_DIR}/examples/cad1d)
