// A module for the LoadLibrary tests.
extern "C" int win_fixture_answer() { return 42; }
