# A deliverable is built twice from one set of objects: the shared library
# the other modules load, and a static archive that tests link so they can
# reach the module's internals behind hidden visibility.
function(yorb_module name)
  cmake_parse_arguments(M "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS M_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cc ${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
  endif()
  add_library(${name}_obj OBJECT ${srcs})
  target_compile_definitions(${name}_obj PRIVATE YORB_BUILDING_${name})
  target_link_libraries(${name}_obj PUBLIC ${M_LIBS})
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_obj>)
  target_link_libraries(${name} PUBLIC ${M_LIBS})
  add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_obj>)
  target_link_libraries(${name}_static PUBLIC ${M_LIBS})
endfunction()

# Every folder right below `dir` that holds a CMakeLists.txt is added, so a new
# family or test folder never needs an edit of its parent.
function(yorb_add_child_dirs dir)
  file(GLOB lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  # support/ first: the test folders link against it.
  list(SORT lists)
  list(FILTER lists EXCLUDE REGEX "/support/CMakeLists.txt$")
  if(EXISTS ${dir}/support/CMakeLists.txt)
    list(PREPEND lists ${dir}/support/CMakeLists.txt)
  endif()
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# A platform family: one object library per folder under platform/. The
# families' objects make up the one shared platform library (`yplatform`,
# platform/CMakeLists.txt), so every module of a process shares one window
# system, one set of drawing objects and one clipboard.
function(yorb_platform_family fam)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(platform_${fam} OBJECT ${srcs})
  # The platform library exports its whole C++ interface.
  set_target_properties(platform_${fam} PROPERTIES CXX_VISIBILITY_PRESET default
                        C_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  target_link_libraries(platform_${fam} PUBLIC ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY YORB_PLATFORM_FAMILIES platform_${fam})
endfunction()
