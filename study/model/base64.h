// Base64 of RFC 4648 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks): the form in
// which the study keeps binary state, such as the units converter's, inside its settings.
#pragma once

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

/// Empties text, then writes the base64 form of bytes (an empty input gives an empty text).
void Base64Encode(const znq_shared_array<unsigned char>& bytes, CZNQString& text);

/// Empties bytes, then decodes text. True for an empty text and for a well-formed text:
/// groups of four alphabet characters, "=" only as the padding of the last group, and
/// no stray bits in the last character. Anything else is refused (false, bytes empty).
bool DecodeBase64(const CZNQString& text, znq_shared_array<unsigned char>& bytes);
