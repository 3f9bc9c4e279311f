# The event store's tests run on SQLite and on a real PostgreSQL server. ctest
# starts one scratch server before the first of them and stops it after the
# last (a fixture), however many test processes run in between; each test
# works in a schema of its own on it. The state folder, whose "url" file names
# the server, reaches the tests through PELR_TEST_POSTGRES_STATE. When the
# server cannot start, the fixture fails and ctest reports the store's tests
# as not run, which fails the run.
set(PELR_POSTGRES_STATE ${CMAKE_BINARY_DIR}/scratch-postgres)
set(PELR_SCRATCH_POSTGRES ${CMAKE_SOURCE_DIR}/tools/scratch-postgres/scratch-postgres)
add_test(NAME scratch_postgres_start COMMAND ${PELR_SCRATCH_POSTGRES} start ${PELR_POSTGRES_STATE})
add_test(NAME scratch_postgres_stop COMMAND ${PELR_SCRATCH_POSTGRES} stop ${PELR_POSTGRES_STATE})
set_tests_properties(scratch_postgres_start PROPERTIES FIXTURES_SETUP scratch_postgres)
set_tests_properties(scratch_postgres_stop PROPERTIES FIXTURES_CLEANUP scratch_postgres)
set(PELR_TEST_PROPERTIES_store FIXTURES_REQUIRED scratch_postgres ENVIRONMENT
                               PELR_TEST_POSTGRES_STATE=${PELR_POSTGRES_STATE})
