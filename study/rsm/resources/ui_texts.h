// The wording of the response-surface user-interface texts, by resource id.
#pragma once

/// The text of id; null for an id that is not a response-surface text.
const wchar_t* RsmOwnText(int id);

/// The text of id; null for an id that is not a panel or control text.
const wchar_t* FlyoutOwnText(int id);
