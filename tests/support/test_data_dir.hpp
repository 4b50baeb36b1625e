#pragma once
// Where a test program's data files live: <library>/tests/data in the source
// tree. Every test source sees this header (the build includes it), so tests
// write QUORVEL_TEST_DATA_DIR as a `const char*` expression. Under ctest the
// folder comes from QUORVEL_SOURCE_DIR; a test program started by hand falls
// back to the source tree it was configured from. The path stays out of the
// compiler's command line, so checkouts in other folders share cached objects.

const char* quorvel_test_data_dir();

#define QUORVEL_TEST_DATA_DIR (::quorvel_test_data_dir())
