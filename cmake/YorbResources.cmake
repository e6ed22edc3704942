# A module's resources: each BMP (bitmap) and ICO (icon) file of `dir`
# becomes a table entry, its number from the end of the file name, in a
# source generated into the build tree, so that the pictures travel inside
# the module. The table is `kEntries` of namespace `ns`, declared in `header`.
function(yorb_module_resources target dir header ns)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.bmp ${dir}/*.ico)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cc)
  set(body "// Generated from the module's resource folder; do not edit.\n#include \"${header}\"\n\nnamespace ${ns} {\n")
  set(entries "")
  foreach(f IN LISTS files)
    get_filename_component(stem ${f} NAME_WE)
    get_filename_component(ext ${f} LAST_EXT)
    string(REGEX REPLACE "^.*_" "" id ${stem})
    # The file header that the resource leaves out: BMP 14 bytes, ICO its
    # 6-byte header and one 16-byte directory entry.
    if(ext STREQUAL ".ico")
      set(kind "yorb::res::kIcon, 22")
    else()
      set(kind "yorb::res::kBitmap, 14")
    endif()
    file(READ ${f} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex ${hex})
    string(APPEND body "static const unsigned char k${stem}[] = {${hex}};\n")
    string(APPEND entries "    {${id}, k${stem}, sizeof k${stem}, ${kind}},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
  endforeach()
  string(APPEND body "\nconst yorb::res::ResourceEntry kEntries[] = {\n${entries}};\nconst size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];\n\n}  // namespace ${ns}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}" @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
