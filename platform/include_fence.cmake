# The include fence: every #include in the rooms below names a header of the
# room itself, of a room its README's "May call:" line lists, or of a library
# that line lists. SDL and `..` paths are refused outright. The rooms' include
# directories keep most of this already; this catches what they cannot: a
# system-wide header (SDL's) and a relative path around them.
#
#   cmake -DREPO_ROOT=<checkout> -P include_fence.cmake
#
# Fails naming every file, line and include it refuses.

cmake_minimum_required(VERSION 3.25)

set(rooms loader orderdesk platform/codes platform/model platform/pc)

# The C++ standard library's headers (C++20), and the C library's under their C++ names.
set(std_headers
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
    condition_variable coroutine deque exception execution expected filesystem format forward_list
    fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
    limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue
    random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
    sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread
    tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
    vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
    cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
# POSIX's headers, and the Linux ones beside them under sys/.
set(posix_headers
    dirent.h errno.h fcntl.h poll.h pthread.h signal.h termios.h time.h unistd.h)
set(posix_prefix "sys/")
set(libpng_headers png.h pngconf.h)

# The room's README's "May call:" line: its rooms (in backticks) and libraries.
function(read_may_call room out_rooms out_libraries)
  # The paragraph that starts with "May call:", to its blank line.
  file(READ "${REPO_ROOT}/${room}/README.md" readme)
  if(NOT readme MATCHES "(^|\n)(May call:[^\n]*(\n[^\n]+)*)")
    message(FATAL_ERROR "${room}/README.md has no \"May call:\" paragraph")
  endif()
  set(lines "${CMAKE_MATCH_2}")
  string(REGEX MATCHALL "`[a-z/]+/`" named "${lines}")
  set(called)
  foreach(name IN LISTS named)
    string(REGEX REPLACE "^`(.*)/`$" "\\1" name "${name}")
    list(APPEND called "${name}")
  endforeach()
  set(libraries)
  if(lines MATCHES "C\\+\\+ standard library")
    list(APPEND libraries std)
  endif()
  if(lines MATCHES "POSIX")
    list(APPEND libraries posix)
  endif()
  if(lines MATCHES "libpng")
    list(APPEND libraries libpng)
  endif()
  set(${out_rooms} "${called}" PARENT_SCOPE)
  set(${out_libraries} "${libraries}" PARENT_SCOPE)
endfunction()

# The headers a room holds: its own files, and those it makes from a .in template.
function(room_headers room out)
  file(GLOB files RELATIVE "${REPO_ROOT}/${room}" "${REPO_ROOT}/${room}/*.h" "${REPO_ROOT}/${room}/*.h.in")
  list(TRANSFORM files REPLACE "\\.in$" "")
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Every room the project has, for the message that names where a header lives.
set(all_rooms loader orderdesk platform/codes platform/model platform/pc platform/minimod platform/png platform/headless
    platform/window platform/web platform/terminal)

set(refusals)
foreach(room IN LISTS rooms)
  read_may_call(${room} called libraries)
  set(allowed)
  foreach(r IN ITEMS ${room} ${called})
    room_headers(${r} headers)
    list(APPEND allowed ${headers})
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${REPO_ROOT}" "${REPO_ROOT}/${room}/*.h" "${REPO_ROOT}/${room}/*.cpp"
       "${REPO_ROOT}/${room}/*.h.in")
  foreach(source IN LISTS sources)
    file(STRINGS "${REPO_ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        list(APPEND refusals "${source}: ${line}: an include the fence cannot read")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      string(TOLOWER "${header}" lower)
      if(lower MATCHES "sdl")
        list(APPEND refusals "${source}: ${line}: SDL belongs to the window alone")
      elseif(header MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND refusals "${source}: ${line}: a `..` path goes around the rooms' include directories")
      elseif(header IN_LIST allowed)
        # A header of the room or of a room it may call.
      elseif(quote STREQUAL "<" AND "std" IN_LIST libraries AND header IN_LIST std_headers)
      elseif(quote STREQUAL "<" AND "posix" IN_LIST libraries
             AND (header IN_LIST posix_headers OR header MATCHES "^${posix_prefix}[a-z_]+\\.h$"))
      elseif(quote STREQUAL "<" AND "libpng" IN_LIST libraries AND header IN_LIST libpng_headers)
      else()
        set(owner "")
        foreach(r IN LISTS all_rooms)
          room_headers(${r} headers)
          if(header IN_LIST headers)
            set(owner " (a header of ${r}/)")
            break()
          endif()
        endforeach()
        list(APPEND refusals "${source}: ${line}: outside what ${room}/README.md's \"May call:\" line lists${owner}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refusals)
  list(JOIN refusals "\n  " text)
  message(FATAL_ERROR "Includes outside the fence:\n  ${text}")
endif()
