// The native options dialog window: what a program that drives the dialog from outside (a test, an
// automation tool) may rely on. The dialog is a top-level window of the class below; asked with
// kMsgFindControl and a control's component name ("BegSign", "btnOK", "XMLs"), it answers with the window
// handle that shows the control. "SideBar.<page number>" names a side bar button and "<grid>.editor" the
// grid's in-place editor while one is open. Unknown names answer 0. Asked with kMsgControlName and one of its
// windows, it writes the name of the control that window shows into the buffer given ("rgCharReg.<item>" for
// a radio button of a group, "<spin edit>.updown" for the arrows of a spin edit) and answers the name's
// length, 0 for a window that shows no control. Sent kMsgPaintNow, it paints all of itself at once and hands
// the picture to the display before it answers 1, so a screenshot taken after shows the window as it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendra {

inline constexpr const char* kOptionsDialogClassName = "QuendraOptionsDialog";
// WM_APP + 0x51; lparam: the name as a NUL-terminated string in the dialog's process.
inline constexpr std::uint32_t kMsgFindControl = 0x8000 + 0x51;
// WM_APP + 0x52; no parameters.
inline constexpr std::uint32_t kMsgPaintNow = 0x8000 + 0x52;
// WM_APP + 0x53; wparam: the window; lparam: a buffer of kControlNameSize characters in the dialog's process.
inline constexpr std::uint32_t kMsgControlName = 0x8000 + 0x53;
inline constexpr std::size_t kControlNameSize = 256;

}  // namespace quendra
