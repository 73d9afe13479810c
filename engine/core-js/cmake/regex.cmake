# The regular-expression parser recurses with a stack guard sized for its own
# frames: it is compiled alone so that no other file's code is inlined into
# those frames (under the sanitizers a batched build overflowed the guard).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/regex/regex_parser.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
