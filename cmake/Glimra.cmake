# glimra_subsystem(NAME [DEPS sub...] [LIBS lib...] [TEST_LIBS lib...])
#
# One subsystem folder gives up to three targets, found by globbing so that adding a file
# needs no CMake edit:
#   glimra_NAME      static library of the logic at the top of the folder (no Widgets)
#   glimra_NAME_ui   static library of the windows in ui/ (.cpp, .h, .ui)
#   NAME_tests       GoogleTest program of tests/, registered with CTest
# DEPS names earlier subsystems; the layering is enforced by the link graph.
set(GLIMRA_CORE_LIBS "" CACHE INTERNAL "")
set(GLIMRA_UI_LIBS "" CACHE INTERNAL "")

function(glimra_subsystem name)
  cmake_parse_arguments(G "" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})

  file(GLOB core_src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT core_src)
    set(core_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(glimra_${name} STATIC ${core_src})
  target_include_directories(glimra_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(glimra_${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network Qt6::Xml ${G_LIBS})
  foreach(dep IN LISTS G_DEPS)
    target_link_libraries(glimra_${name} PUBLIC glimra_${dep})
  endforeach()
  set(GLIMRA_CORE_LIBS ${GLIMRA_CORE_LIBS} glimra_${name} CACHE INTERNAL "")

  file(GLOB ui_src CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h ${dir}/ui/*.ui ${dir}/ui/*.qrc)
  if(NOT ui_src)
    set(ui_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(glimra_${name}_ui STATIC ${ui_src})
  target_link_libraries(glimra_${name}_ui PUBLIC glimra_${name} Qt6::Widgets Qt6::PrintSupport)
  foreach(dep IN LISTS G_DEPS)
    target_link_libraries(glimra_${name}_ui PUBLIC glimra_${dep}_ui)
  endforeach()
  set(GLIMRA_UI_LIBS ${GLIMRA_UI_LIBS} glimra_${name}_ui CACHE INTERNAL "")

  if(GLIMRA_TESTS)
    file(GLOB test_src CONFIGURE_DEPENDS ${dir}/tests/*.cpp ${dir}/tests/*.h)
    if(test_src)
      add_executable(${name}_tests ${test_src})
      set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
      target_link_libraries(${name}_tests PRIVATE glimra_${name}_ui glimra_testsupport Qt6::Test ${G_TEST_LIBS})
      gtest_discover_tests(${name}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GLIMRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};GLIMRA_BINARY_DIR=${PROJECT_BINARY_DIR};GLIMRA_PROGRAM_DIR=${GLIMRA_PROGRAM_DIR}"
                   TIMEOUT 600)
    endif()
  endif()
endfunction()
