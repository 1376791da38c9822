# The geometry side of the conversion library: fluid bodies, model bodies and picked faces,
# skeleton building. Included by this folder's CMakeLists.txt.
target_sources(cad_abstraction_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fluid_bodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_bodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/face_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skeleton_building.cpp)
target_link_libraries(cad_abstraction_core PUBLIC standin_skeleton VRXTopolImpl ZNQ_Geometry)
