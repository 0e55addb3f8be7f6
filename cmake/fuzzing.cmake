# The libFuzzer build (ORVANTA_FUZZ): clang, every library instrumented for the
# fuzzer's coverage and built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Configured in a build folder of its own; the
# main build stays with g++.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORVANTA_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
endif()

# The function-type check is left out: clang 14 cannot assemble its data for
# some inline functions ("Cannot represent a difference across sections").
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g)
add_link_options(-fsanitize=address,undefined)

# clang 14 compiles C++20 coroutines but does not announce them with
# __cpp_impl_coroutine, so libstdc++ 12's <coroutine> stays empty and asio
# turns co_await off. Announce them for both.
add_compile_definitions($<$<COMPILE_LANGUAGE:CXX>:__cpp_impl_coroutine=201902L> ASIO_HAS_CO_AWAIT=1)

# Warnings are judged by the g++ build; clang's wider -Wshadow (visitor
# parameters named like a field of the enclosing class) and its unused
# clock trait members would only fill the log here.
add_compile_options(-Wno-shadow -Wno-unused-const-variable)
