/* zarvo math version. This header is the one place where the version is written: the build reads it
 * from here (project version, shared-library version, CMake and pkg-config packages).
 *
 * ZARVO_MATH_VERSION is MAJOR * 10000 + MINOR * 100 + PATCH, so that it compares as a number:
 *   #if ZARVO_MATH_VERSION >= 100   (version 0.1.0 or later)
 */
#ifndef ZARVO_MATH_VERSION_H
#define ZARVO_MATH_VERSION_H

#define ZARVO_MATH_VERSION_MAJOR 0
#define ZARVO_MATH_VERSION_MINOR 2
#define ZARVO_MATH_VERSION_PATCH 0

#define ZARVO_MATH_VERSION \
  (ZARVO_MATH_VERSION_MAJOR * 10000 + ZARVO_MATH_VERSION_MINOR * 100 + ZARVO_MATH_VERSION_PATCH)

#endif /* ZARVO_MATH_VERSION_H */
