// Stands for a file of shared/ (built as th_shared is) that reaches a scene.
#include "scenes/s3/s3.h"
