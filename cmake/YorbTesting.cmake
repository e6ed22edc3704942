include(GoogleTest)

# yorb_test(name SOURCES a_test.cc ... LIBS ... [PG])
# PG: the tests run against the throwaway PostgreSQL cluster that the
# `pg` fixture starts; they find it through YORB_TEST_PG_ENV.
function(yorb_test name)
  cmake_parse_arguments(T "PG" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} yorb_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test process gets shared sections and a window desktop of its own
  # (tests/support/own_sections.cc).
  target_link_options(${name} PRIVATE "LINKER:--undefined=yorb_test_own_sections")
  set(props TIMEOUT ${T_TIMEOUT})
  # The cluster asks every connection for a password: libpq finds the
  # superuser's in the copy of the cluster's password file.
  set(env "YORB_TEST_PG_ENV=${YORB_PG_ENV_FILE};PGPASSFILE=${YORB_PG_ENV_FILE}.pgpass")
  if(T_PG)
    list(APPEND props FIXTURES_REQUIRED pg)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props} ENVIRONMENT "${env}")
endfunction()
