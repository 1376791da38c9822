// The texts of the study flyouts: the installed resource table's, else our own.
#pragma once

#include "platform/znq/znq_string.h"

/// The text of a flyout resource id; empty for an id neither table knows.
CZNQString FlyoutText(int id);
