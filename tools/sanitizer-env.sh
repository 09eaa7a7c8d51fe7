# The sanitizer options of the AddressSanitizer + UndefinedBehaviorSanitizer build, for its
# tests (tools/test.sh --sanitize) and its window alike. For bash (it finds itself through
# BASH_SOURCE), sourced: `. tools/sanitizer-env.sh`.
#
# CDPATH cleared: a cd found through it prints the folder, which would land in the path.
tools_dir=$(CDPATH= cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# The sanitizers' option parser ends a value at a blank, ':' or ','; one in quotes it takes
# whole, so a checkout under any path works. It knows no escapes: a path holding a double
# quote is put in single quotes.
quote='"'
[[ $tools_dir == *'"'* ]] && quote="'"
# A refused allocation is returned as the system returns it (null), not turned into an
# abort: the code under test handles it, and some tests ask for one. strict_string_checks
# checks a string argument to its end byte; the one system library that passes sound
# unterminated names is left out by asan-suppressions.txt.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1:suppressions=$quote$tools_dir/asan-suppressions.txt$quote"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$quote$tools_dir/lsan-suppressions.txt$quote"
unset tools_dir quote
