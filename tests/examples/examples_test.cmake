# Steps of the examples test, run with cmake -P -DSTEP=<step>:
#   readme  the C and C++ programs of examples/ appear verbatim in README.md: the README shows what is tested
#   cmake   configures examples/ against the installed package in PREFIX, builds and runs its programs
#   man     the manual page describes every function of zarvo-tr1 --list, and renders without warnings
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/script_steps.cmake)

if(STEP STREQUAL "readme")
  file(READ ${README} readme)
  foreach(name demo.c demo.cpp)
    file(READ ${EXAMPLES}/${name} program)
    string(FIND "${readme}" "${program}" at)
    if(at LESS 0)
      message(FATAL_ERROR "README.md does not show examples/${name} as it is")
    endif()
  endforeach()

elseif(STEP STREQUAL "cmake")
  set(build ${WORK}/examples)
  file(REMOVE_RECURSE ${build})
  run(COMMAND ${CMAKE_COMMAND} -S ${EXAMPLES} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
              "-DCMAKE_C_FLAGS=${C_FLAGS} -Wall -Wextra -Werror" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS} -Wall -Wextra -Werror"
              "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
  run(COMMAND ${CMAKE_COMMAND} --build ${build})
  # J_2.3(10) = 0.2323176444..., H_3(x) = 8x^3 - 12x is about -8e360 at x = -1e120, Ei has its pole at
  # 0, and B(x, y) is defined for x > 0 only.
  run(COMMAND ${build}/demo_c OUTPUT out)
  expect_match("${out}" "^zarvo_cyl_bessel_j\\(2\\.3, 10\\.0\\) += 0\\.232318\nzarvo_laguerre\\(2, 0\\.5\\) += 0\\.125\nzarvo_hermite\\(3, -1e120\\) += -inf ERANGE\nzarvo_expint\\(0\\.0\\) += -inf ERANGE\nzarvo_beta\\(-1\\.0, 2\\.0\\) += nan EDOM\n$"
               "demo_c")
  # P_2(0.5) = -1/8; j_0(pi/2) = 2/pi = 0.63662; an order beyond the 32-bit range throws.
  run(COMMAND ${build}/demo_cxx OUTPUT out)
  expect_match("${out}" "^-0\\.125\n0\\.63662\nrounding_error: [^\n]*3000000000[^\n]*\n$" "demo_cxx")

elseif(STEP STREQUAL "man")
  file(READ ${PAGE} page)
  run(COMMAND ${CLI} --list OUTPUT listing)
  string(REGEX MATCHALL "\n[a-z0-9_]+\\(" names "${listing}")
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "zarvo-tr1 --list names no function:\n${listing}")
  endif()
  foreach(name IN LISTS names)
    string(REGEX REPLACE "[\n(]" "" name "${name}")
    if(NOT page MATCHES "\n\\.BI ${name} ")
      message(FATAL_ERROR "the manual page does not describe ${name}")
    endif()
  endforeach()
  string(REGEX MATCHALL "\n\\.BI [a-z0-9_]+ " described "${page}")
  list(LENGTH described described_count)
  if(NOT described_count EQUAL count)
    message(FATAL_ERROR "the manual page describes ${described_count} functions, zarvo-tr1 --list ${count}")
  endif()
  if(GROFF)
    run(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE} OUTPUT rendered)
    if(NOT rendered_ERR STREQUAL "")
      message(FATAL_ERROR "groff warns about the manual page:\n${rendered_ERR}")
    endif()
  endif()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
