# railgrab_add_test: one ctest test and, when SOURCES are given, the program it runs.
#
#   railgrab_add_test(NAME <test>
#                     [PROGRAM <target>]          # the program to run; default <test>
#                     [SOURCES <file>...]         # build PROGRAM from these
#                     [LIBS <lib>...] [INCLUDES <dir>...] [DEFINITIONS <def>...]
#                     [DEPENDS <target>...]       # built before PROGRAM (programs it starts)
#                     [ARGS <arg>...]             # after the program on the command line
#                     [COMMAND <word>...]         # the whole command line instead
#                     [LABELS <label>...] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
#
# Without SOURCES the test runs a program made by an earlier call, so that one program can
# stand behind several tests (a filter each, or another environment).
function(railgrab_add_test)
  # ARGN rather than PARSE_ARGV: an ENVIRONMENT of "A=1;B=2" is two variables, not one.
  cmake_parse_arguments(arg "" "NAME;PROGRAM;TIMEOUT"
                        "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS;ARGS;COMMAND;LABELS;ENVIRONMENT"
                        ${ARGN})
  if(NOT arg_NAME OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "railgrab_add_test: NAME is missing or ${arg_UNPARSED_ARGUMENTS} is unknown")
  endif()
  if(NOT arg_PROGRAM)
    set(arg_PROGRAM ${arg_NAME})
  endif()

  if(arg_SOURCES)
    add_executable(${arg_PROGRAM} ${arg_SOURCES})
    target_link_libraries(${arg_PROGRAM} PRIVATE ${arg_LIBS})
    if(arg_INCLUDES)
      target_include_directories(${arg_PROGRAM} PRIVATE ${arg_INCLUDES})
    endif()
    if(arg_DEFINITIONS)
      target_compile_definitions(${arg_PROGRAM} PRIVATE ${arg_DEFINITIONS})
    endif()
    if(arg_DEPENDS)
      add_dependencies(${arg_PROGRAM} ${arg_DEPENDS})
    endif()
  endif()

  if(NOT arg_COMMAND)
    set(arg_COMMAND ${arg_PROGRAM} ${arg_ARGS})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})

  # One call per property: a value may be a list (two labels, two variables).
  foreach(property LABELS TIMEOUT ENVIRONMENT)
    if(arg_${property})
      set_tests_properties(${arg_NAME} PROPERTIES ${property} "${arg_${property}}")
    endif()
  endforeach()
endfunction()
