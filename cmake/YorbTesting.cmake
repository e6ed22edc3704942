include(GoogleTest)

# yorb_test(name SOURCES a_test.cc ... LIBS ... [PG] [CUPS])
# PG: the tests run against the throwaway PostgreSQL cluster that the
# `pg` fixture starts; they find it through YORB_TEST_PG_ENV.
# CUPS: against the private CUPS scheduler of the `cups` fixture, found
# through YORB_TEST_CUPS_ENV.
# NET: against the loopback FTP and HTTP peers of the `net` fixture, found
# through YORB_TEST_NET_ENV (in place of the PostgreSQL one).
function(yorb_test name)
  cmake_parse_arguments(T "PG;CUPS;NET" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  endif()
  # A guard against a hang, not a measure: on a machine busy with other
  # suites a database test alone has taken two minutes.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} yorb_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test process gets shared sections and a window desktop of its own
  # and reads no settings of the machine (tests/support/own_environment.cc).
  target_link_options(${name} PRIVATE "LINKER:--undefined=yorb_test_own_environment")
  set(props TIMEOUT ${T_TIMEOUT})
  set(env "YORB_TEST_PG_ENV=${YORB_PG_ENV_FILE}")
  # One value per property: a list would be split into properties.
  list(APPEND props ENVIRONMENT_MODIFICATION "YORB_TEST_CUPS_ENV=set:${YORB_CUPS_ENV_FILE}")
  if(T_PG)
    list(APPEND props FIXTURES_REQUIRED pg)
  elseif(T_CUPS)
    list(APPEND props FIXTURES_REQUIRED cups)
  elseif(T_NET)
    list(APPEND props FIXTURES_REQUIRED net)
    set(env "YORB_TEST_NET_ENV=${YORB_NET_ENV_FILE}")
  endif()
  # Parameterised cases are named by their suite's name generator; the
  # printed parameter would put bytes and addresses into the test's name.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ${props} ENVIRONMENT "${env}")
endfunction()
