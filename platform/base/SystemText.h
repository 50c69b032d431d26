#pragma once
// The program's text is 8-bit, one char a byte; the system's file names and
// texts are bytes meant as UTF-8. These two routines are the one conversion
// between them, used wherever text crosses to or from the system: file
// names, the program's own path and the user's folders, the file dialog,
// the media player, message boxes and window captions.
//
// System bytes to 8-bit text (ProgramText): each well-formed UTF-8
// character U+0000-U+007F or U+00A0-U+00FF becomes its one byte, so every
// name the 8-bit text can hold reads as written ("Música" is "M\xfasica").
// Anything else - a character U+0080-U+009F or above U+00FF, or a byte that
// is no part of a well-formed sequence - is kept as its bytes, each byte b
// written as the pair 0x80 + (b >> 4) - 8, 0x90 + (b & 0x0F). Plain bytes
// never fall in 0x80-0x9F, so a pair cannot be mistaken for one.
//
// 8-bit text to system bytes (SystemName): a pair gives back its byte; any
// other byte is a Latin-1 character, written as UTF-8.
//
// So system bytes that went into 8-bit text come back unchanged, whatever
// they were: a name the 8-bit text cannot hold ("/home/Łukasz", or bytes
// that are no UTF-8 at all) still opens and saves the same file.
#include <string>

std::string SystemName(const std::string& Text);
std::string ProgramText(const std::string& SystemBytes);
