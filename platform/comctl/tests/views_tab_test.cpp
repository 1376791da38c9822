#include "views_support.h"
