# Resource scripts compiled by quillrc into resource tables that the window layer finds
# through the exported symbol "quill_resource_table" of a module.
#
# quill_add_resources(<name> [SCRIPTS <files...>] [INCLUDE_DIRS <dirs...>])
#   An object library with the compiled resources. Link it into a program: the program
#   then exports its table, and FindResource, LoadString, ... find them with the program's
#   own module (GetModuleHandle(nullptr)).
#
# quill_add_resource_library(<name> [SCRIPTS <files...>] [INCLUDE_DIRS <dirs...>])
#   A shared object "lib<name>.so" in the library folder, holding only resources, that
#   LoadLibrary("<name>.dll") loads by name.
#
# A script error ("file:line: error: ...") fails the build. Scripts find files they
# include next to themselves first, then in INCLUDE_DIRS.

function(_quill_compile_resources name out_var)
  cmake_parse_arguments(R "" "" "SCRIPTS;INCLUDE_DIRS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.d)
  set(args)
  foreach(dir IN LISTS R_INCLUDE_DIRS)
    get_filename_component(abs ${dir} ABSOLUTE)
    list(APPEND args -I ${abs})
  endforeach()
  set(scripts)
  foreach(script IN LISTS R_SCRIPTS)
    get_filename_component(abs ${script} ABSOLUTE)
    list(APPEND scripts ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND quillrc -o ${out} --depfile ${dep} ${args} ${scripts}
    DEPENDS quillrc ${scripts}
    DEPFILE ${dep}
    COMMENT "Compiling resources of ${name}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

function(quill_add_resources name)
  _quill_compile_resources(${name} source ${ARGN})
  add_library(${name} OBJECT ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/win/include)
  # Every module has a table of the same name, found by the module's own handle. Libraries
  # that link each other (login and wizard) would otherwise count as one global defined twice
  # for the address sanitizer; the tables are constant data and need no checks.
  if(QUILL_SANITIZE OR QUILL_FUZZ)
    target_compile_options(${name} PRIVATE -fno-sanitize=address)
  endif()
  # A program exports nothing by default; its table must be visible to GetProcAddress.
  target_link_options(${name} INTERFACE "LINKER:--export-dynamic-symbol=quill_resource_table")
endfunction()

function(quill_add_resource_library name)
  _quill_compile_resources(${name} source ${ARGN})
  add_library(${name} MODULE ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/win/include)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endfunction()
