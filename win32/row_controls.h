// The row controls' parts that the system does not give: a swatch's image,
// a one-line field that takes a pasted line break, a caption-less box that
// shows its focus; and a control's text.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

std::wstring WindowText(HWND control);
// A 24-bit image of side x side pixels wholly in color (0x00BBGGRR); null
// when Windows has no memory for it.
HBITMAP SwatchImage(int side, int32_t color);
// Subclass procedures (SetWindowSubclass) of a text field and of a checkbox.
LRESULT CALLBACK TextFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                    DWORD_PTR /*data*/);
LRESULT CALLBACK CheckBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                   DWORD_PTR /*data*/);
