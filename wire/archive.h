// The dispatcher frames use the platform's byte archive.
#pragma once

#include "platform/znq/znq_archive.h"
