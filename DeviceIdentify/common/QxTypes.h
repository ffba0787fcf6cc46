/* Fixed-width basic types shared by the board identification program. */
#ifndef QX_TYPES_H
#define QX_TYPES_H

#include <stdint.h>

typedef int32_t QX_S32;
typedef uint32_t QX_U32;
typedef float QX_FLOAT;
typedef char QX_CHAR;

#endif /* QX_TYPES_H */
