#pragma once

// The values bwMsgBox takes and answers, apart from the box itself, so that code
// without windows can hand them to whoever shows the box.

// Flags and answers are the Windows message-box values: the low digit picks the
// buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel), 16/32/48/64 the icon, 256/512 the second/third button as default.
// Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
namespace MsgBoxFlag {
constexpr int Ok = 0;
constexpr int OkCancel = 1;
constexpr int IconError = 16;
constexpr int IconQuestion = 32;
constexpr int IconWarning = 48;
constexpr int IconInformation = 64;
constexpr int DefaultButton2 = 256;
constexpr int Confirm = OkCancel | IconQuestion | DefaultButton2; // 289
} // namespace MsgBoxFlag

namespace MsgBoxAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBoxAnswer
