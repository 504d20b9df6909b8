# Steps of the install test, run with cmake -P -DSTEP=<step>:
#   stage        cmake --install the build tree into WORK/stage, then move it to WORK/prefix (everything
#                installed must find its parts relative to its own location); checks the SONAME, the
#                version links and the CLI's RUNPATH, the manual page and the documentation
#   find_package configures, builds and runs tests/install/consumer against WORK/prefix
#   pkg_config   compiles and runs the C and C++ consumers with the flags of pkg-config
#   cli          runs the installed zarvo-tr1
#   subproject   builds tests/install/subproject, which takes the source tree in with add_subdirectory
#                and sets no build type (the library is compiled with the Release flags all the same)
# Programs run with LD_LIBRARY_PATH unset: each finds the library through its own RUNPATH.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK}/prefix)
set(consumer_dir ${CMAKE_CURRENT_LIST_DIR}/consumer)

include(${CMAKE_CURRENT_LIST_DIR}/../support/script_steps.cmake)

# The C and C++ consumers print the version their header declares; it must be the project's.
math(EXPR numeric_version "${MAJOR} * 10000 + ${MINOR} * 100 + ${PATCH}")
set(version_line "zarvo math ${MAJOR}\\.${MINOR}\\.${PATCH} \\(${numeric_version}\\)\n")

function(check_consumers dir)
  run(COMMAND ${dir}/c_consumer OUTPUT out)
  expect_match("${out}" "^${version_line}laguerre\\(2, 0.5\\) = 0.125\n$" "c_consumer")
  run(COMMAND ${dir}/cxx_consumer OUTPUT out)
  expect_match("${out}" "^rounding_error: Error in function zarvo::math::itrunc<long double>\\(long double\\): Value 2500000000 can not be represented in the target integer type\\.\n${version_line}$"
               "cxx_consumer")
endfunction()

if(STEP STREQUAL "stage")
  file(REMOVE_RECURSE ${WORK}/stage ${prefix})
  set(config "")
  if(CONFIG)
    set(config --config ${CONFIG})
  endif()
  run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} ${config} --prefix ${WORK}/stage)
  file(RENAME ${WORK}/stage ${prefix})
  set(lib ${prefix}/${LIBDIR}/libzarvo_math_tr1-mt.so)
  set(cli "")
  set(man "")
  if(WITH_CLI)
    set(cli ${prefix}/bin/zarvo-tr1)
    set(man ${prefix}/share/man/man1/zarvo-tr1.1)
  endif()
  set(doc ${prefix}/share/doc/zarvo_math)
  foreach(f ${lib} ${lib}.${MAJOR} ${lib}.${MAJOR}.${MINOR}.${PATCH} ${cli} ${man}
            ${prefix}/include/zarvo/math/tr1.h ${prefix}/include/zarvo/math/version.h
            ${prefix}/include/zarvo/exception.hpp ${prefix}/${LIBDIR}/pkgconfig/zarvo_math.pc
            ${prefix}/${LIBDIR}/cmake/zarvo_math/zarvo_mathConfig.cmake
            ${prefix}/${LIBDIR}/cmake/zarvo_math/zarvo_mathConfigVersion.cmake
            ${doc}/README.md ${doc}/LICENSE ${doc}/CHANGELOG.md ${doc}/docs/accuracy.md
            ${doc}/docs/performance.md)
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  # The installed README's links to the reports and the reports' links to their plots resolve.
  foreach(page README.md docs/accuracy.md)
    file(READ ${doc}/${page} text)
    get_filename_component(page_dir ${doc}/${page} DIRECTORY)
    string(REGEX MATCHALL "\\(([a-z_]+/)*[a-zA-Z_]+\\.(md|png)[)#]" links "${text}")
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\(|[)#]$" "" target "${link}")
      if(NOT EXISTS ${page_dir}/${target})
        message(FATAL_ERROR "installed ${page} links to ${target}, which is not installed")
      endif()
    endforeach()
  endforeach()
  if(EXISTS ${prefix}/include/zarvo/math/config.hpp)
    message(FATAL_ERROR "the internal header zarvo/math/config.hpp was installed")
  endif()
  if(READELF)
    run(COMMAND ${READELF} -d ${lib}.${MAJOR}.${MINOR}.${PATCH} OUTPUT out)
    expect_match("${out}" "Library soname: \\[libzarvo_math_tr1-mt\\.so\\.${MAJOR}\\]" "SONAME")
  endif()
  if(READELF AND WITH_CLI)
    run(COMMAND ${READELF} -d ${cli} OUTPUT out)
    expect_match("${out}" "Library (runpath|rpath): \\[\\$ORIGIN/[^]:]*\\]" "RUNPATH of zarvo-tr1")
  endif()

elseif(STEP STREQUAL "find_package")
  set(build ${WORK}/find_package)
  file(REMOVE_RECURSE ${build})
  run(COMMAND ${CMAKE_COMMAND} -S ${consumer_dir} -B ${build} -G ${GENERATOR}
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
              -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
              "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
              "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}" OUTPUT out)
  expect_match("${out}" "zarvo_math ${MAJOR}\\.${MINOR}\\.${PATCH} from ${prefix}/" "find_package")
  run(COMMAND ${CMAKE_COMMAND} --build ${build} --config Release)
  check_consumers(${build})

elseif(STEP STREQUAL "pkg_config")
  set(build ${WORK}/pkg_config)
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  set(env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig)
  run(COMMAND ${PKG_CONFIG} --modversion zarvo_math ENV ${env} OUTPUT out)
  expect_match("${out}" "^${MAJOR}\\.${MINOR}\\.${PATCH}\n$" "pkg-config --modversion")
  run(COMMAND ${PKG_CONFIG} --cflags --libs zarvo_math ENV ${env} OUTPUT flags)
  run(COMMAND ${PKG_CONFIG} --variable=libdir zarvo_math ENV ${env} OUTPUT libdir)
  string(STRIP "${flags}" flags)
  string(STRIP "${libdir}" libdir)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${EXE_LINKER_FLAGS}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${EXE_LINKER_FLAGS}")
  # As a user would: cc app.c $(pkg-config --cflags --libs zarvo_math) -Wl,-rpath,<libdir>
  run(COMMAND ${C_COMPILER} ${c_flags} -std=c99 -pedantic-errors -Wall -Werror ${consumer_dir}/consumer.c
              ${flags} -Wl,-rpath,${libdir} -o ${build}/c_consumer)
  run(COMMAND ${CXX_COMPILER} ${cxx_flags} -std=c++17 -pedantic-errors -Wall -Werror
              ${consumer_dir}/consumer.cpp ${flags} -Wl,-rpath,${libdir} -o ${build}/cxx_consumer)
  check_consumers(${build})

elseif(STEP STREQUAL "cli")
  run(COMMAND ${prefix}/bin/zarvo-tr1 laguerre 2 0.5 OUTPUT out)
  expect_match("${out}" "^0.125\n$" "installed zarvo-tr1")
  run(COMMAND ${prefix}/bin/zarvo-tr1 --version OUTPUT out)
  expect_match("${out}" "^zarvo-tr1 \\(zarvo math\\) ${MAJOR}\\.${MINOR}\\.${PATCH}\n$" "zarvo-tr1 --version")

elseif(STEP STREQUAL "subproject")
  # The parent sets no build type, as many do: the library must still be compiled with the Release
  # flags, and the parent's own targets keep theirs. Other choices of the parent are checked from the
  # compile commands alone (configured, not built): a build type of its own, or ZARVO_OPTIMIZE=OFF.
  function(configure_parent build)
    file(REMOVE_RECURSE ${build})
    run(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/subproject -B ${build} -G ${GENERATOR}
                -DZARVO_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${ARGN}
                -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                -DCMAKE_DISABLE_FIND_PACKAGE_GSL=ON
                -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
                "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
                "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
  endfunction()
  # Fails unless every compile command of the library's sources has (want_library true) or lacks the
  # Release flags, and the parent's consumer.c lacks them.
  function(check_release_flags build want_library)
    file(STRINGS ${build}/CMakeCache.txt line REGEX "^CMAKE_CXX_FLAGS_RELEASE:")
    string(REGEX REPLACE "^[^=]*=" "" release "${line}")
    if(release STREQUAL "")
      message(FATAL_ERROR "${build}: CMAKE_CXX_FLAGS_RELEASE is empty")
    endif()
    file(READ ${build}/compile_commands.json commands)
    string(JSON count LENGTH "${commands}")
    math(EXPR last "${count} - 1")
    set(library_sources 0)
    foreach(i RANGE ${last})
      string(JSON file GET "${commands}" ${i} file)
      string(JSON command GET "${commands}" ${i} command)
      string(FIND "${command}" " ${release} " at)
      if(file MATCHES "/consumer\\.c$")
        set(expect_flags FALSE)
      elseif(file MATCHES "^${SOURCE_DIR}/src/")
        set(expect_flags ${want_library})
        math(EXPR library_sources "${library_sources} + 1")
      else()
        continue()
      endif()
      if(expect_flags AND at LESS 0)
        message(FATAL_ERROR "${build}: ${file} is compiled without '${release}':\n${command}")
      elseif(NOT expect_flags AND NOT at LESS 0)
        message(FATAL_ERROR "${build}: ${file} is compiled with '${release}':\n${command}")
      endif()
    endforeach()
    if(library_sources EQUAL 0)
      message(FATAL_ERROR "${build}: no compile command of the library's sources")
    endif()
  endfunction()

  set(build ${WORK}/subproject)
  configure_parent(${build})
  check_release_flags(${build} TRUE)
  run(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 2)
  run(COMMAND ${build}/c_consumer OUTPUT out)
  expect_match("${out}" "^${version_line}laguerre\\(2, 0.5\\) = 0.125\n$" "subproject c_consumer")

  configure_parent(${WORK}/subproject_debug -DCMAKE_BUILD_TYPE=Debug)
  check_release_flags(${WORK}/subproject_debug FALSE)
  configure_parent(${WORK}/subproject_unoptimised -DZARVO_OPTIMIZE=OFF)
  check_release_flags(${WORK}/subproject_unoptimised FALSE)

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
