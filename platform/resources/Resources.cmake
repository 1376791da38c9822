# Resource packing for modules; include() it from any folder that declares resources.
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
  set(${out_source} ${out}/${name}_res.cpp PARENT_SCOPE)
endfunction()

# tarnwell_add_resources(target DIR): embeds DIR's resources into target; <target>_res.h is
# on its include path.
function(tarnwell_add_resources target dir)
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
