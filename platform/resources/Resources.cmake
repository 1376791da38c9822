# Resource packing for modules; include() it from any folder that declares resources.
#
# A pack registers itself with the module (executable or shared library) its object is linked
# into, by a constructor and no symbol anyone refers to. Whether a program carries a pack must
# therefore be said by the program itself, never left to the linker: an archive member that no
# symbol pulls in is dropped, and a pack compiled inside a unity batch would be taken whenever
# any of its batch-mates is. So every generated pack source is compiled on its own, and a pack
# reaches a module only through one of these functions:
#   tarnwell_add_resources(module DIR)         the module's own pack, compiled into it
#   tarnwell_add_resource_library(NAME DIR)    a resource-only shared library, loaded at run time
#   tarnwell_add_resource_pack(NAME DIR)       a pack for code kept in a static or object library:
#                                              each module that shows its texts links NAME itself
include_guard(GLOBAL)

# Runs respack on DIR/resource.json; the outputs go to the current binary folder.
function(_tarnwell_respack name dir out_source)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_res)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${dir}/*)
  add_custom_command(
    OUTPUT ${out}/${name}_res.cpp ${out}/${name}_res.h ${out}/${name}.twrs
    COMMAND respack --input ${dir}/resource.json --name ${name} --pack ${out}/${name}.twrs
            --header ${out}/${name}_res.h --source ${out}/${name}_res.cpp
    DEPENDS respack ${inputs}
    COMMENT "Packing resources of ${name}"
    VERBATIM)
  # A table of bytes: never a batch-mate of ordinary sources (see above).
  set_source_files_properties(${out}/${name}_res.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set(${out_source} ${out}/${name}_res.cpp PARENT_SCOPE)
endfunction()

# tarnwell_add_resources(target DIR): embeds DIR's resources into target, an executable or a
# shared library; <target>_res.h is on its include path.
function(tarnwell_add_resources target dir)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    message(FATAL_ERROR "tarnwell_add_resources(${target}): a ${type} cannot carry a pack, since "
      "the linker keeps or drops it by accident; declare it with tarnwell_add_resource_pack() and "
      "link it into each program that shows its texts")
  endif()
  _tarnwell_respack(${target} ${dir} src)
  target_sources(${target} PRIVATE ${src})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_res)
  target_link_libraries(${target} PRIVATE platform_winapi)
endfunction()

# tarnwell_add_resource_library(NAME DIR): a resource-only module lib<NAME>.so, which
# LoadLibraryExW(L"<NAME>.dll") loads.
function(tarnwell_add_resource_library name dir)
  _tarnwell_respack(${name} ${dir} src)
  add_library(${name} SHARED ${src})
  target_link_libraries(${name} PRIVATE platform_winapi)
  target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/${name}_res)
endfunction()

# tarnwell_add_resource_pack(NAME DIR): DIR's resources as the object library NAME, one object
# and its id header <NAME>_res.h. An object library's objects go only into the targets that link
# it directly, so a module carries the pack exactly when its own target_link_libraries names
# NAME. Only executables and shared libraries link it: a static or object library would make it
# an archive member again (checked when the configuration ends).
function(tarnwell_add_resource_pack name dir)
  _tarnwell_respack(${name} ${dir} src)
  add_library(${name} OBJECT ${src})
  set_property(GLOBAL APPEND PROPERTY TARNWELL_RESOURCE_PACKS ${name})
  get_property(armed GLOBAL PROPERTY _TARNWELL_PACK_CHECK_ARMED)
  if(NOT armed)
    set_property(GLOBAL PROPERTY _TARNWELL_PACK_CHECK_ARMED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tarnwell_check_pack_links)
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC platform_winapi)
  target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/${name}_res)
endfunction()

# (_tarnwell_targets_below comes from cmake/Tarnwell.cmake, which every build includes first.)
# Run once when the configuration ends: no static, object or interface library links a pack.
function(_tarnwell_check_pack_links)
  get_property(packs GLOBAL PROPERTY TARNWELL_RESOURCE_PACKS)
  _tarnwell_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
      continue()
    endif()
    set(libs)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(more ${target} ${property})
      if(more)
        list(APPEND libs ${more})
      endif()
    endforeach()
    foreach(pack IN LISTS packs)
      foreach(lib IN LISTS libs)
        if(lib MATCHES "(^|[<:,])${pack}($|[>,])")
          message(FATAL_ERROR "${target} (a ${type}) links the resource pack ${pack}: the pack would "
            "reach a program or not by the linker's choice. Link ${pack} into the executables and "
            "shared libraries that show its texts instead.")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
