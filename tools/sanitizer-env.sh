# The sanitizer options of the AddressSanitizer + UndefinedBehaviorSanitizer build, for its
# tests (tools/test.sh --sanitize) and its window alike. Sourced: `. tools/sanitizer-env.sh`.
tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A refused allocation is returned as the system returns it (null), not turned into an
# abort: the code under test handles it, and some tests ask for one. strict_string_checks
# checks a string argument to its end byte; the one system library that passes sound
# unterminated names is left out by asan-suppressions.txt.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1:suppressions=$tools_dir/asan-suppressions.txt
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$tools_dir/lsan-suppressions.txt
unset tools_dir
