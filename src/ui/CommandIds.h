#pragma once

// The command numbers the menu, the toolbar, the accelerators and the save button send.
namespace CommandId {
inline constexpr int Help = 9;
inline constexpr int Clear = 32775;
inline constexpr int Open = 32776;
inline constexpr int Save = 32777;          // overwrite save
inline constexpr int AddImages = 32778;
inline constexpr int Delete = 32779;
inline constexpr int MoveEarlier = 32780;
inline constexpr int MoveLater = 32781;
inline constexpr int PresentationSettings = 32783;
inline constexpr int Options = 32800;
inline constexpr int Version = 32801;
inline constexpr int Convert = 32802;
inline constexpr int SaveAs = 32803;
inline constexpr int Undo = 32805;
inline constexpr int Exit = 32814;
// Ours: a preview of the slide show.
inline constexpr int Preview = 32830;
} // namespace CommandId
