# Shared build helpers. Each library takes every .cpp of its folder (not of
# gui/ or other sub-folders), so adding a source file needs no list edit.

# qv_add_library(<name> [DEPS <targets>...])
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${name} ${QV_LIBRARY_TYPE} ${_srcs})
    # Batches share the parse of the common headers; a file in a batch must
    # not reuse a name another file keeps in its anonymous namespace.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${QV_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
