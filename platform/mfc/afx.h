// The MFC-like layer in one include.
#pragma once

#include "platform/mfc/app.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/mfc/commdlg.h"
#include "platform/mfc/ctrls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/object.h"
#include "platform/mfc/propsheet.h"
#include "platform/mfc/splitter.h"
#include "platform/mfc/types.h"
#include "platform/mfc/views.h"
#include "platform/mfc/wnd.h"
