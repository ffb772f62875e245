// Sound and video components: their players, sections, autoplay and panels,
// and the learner's own recordings beside them. One component plays at a
// time; with the collection's "Block players" set nothing opens or plays.
#include <filesystem>

#include "collection/database.h"
#include "element_window/autoplay_choice.h"
#include "element_window/el_wind.h"
#include "element_window/player_panel_rules.h"
#include "element_window/track_sections.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Plays the element's sound and video components and records the learner's own voice beside them.
// PlayMedia goes through PreparePlayer, which opens the player, stops the others and applies the
// stored extract; the end of a playback comes back to MediaCompleted, which may start it again.
// Two fields steer this: playing_ is the component last started and ContinuousPlay says whether it
// repeats. The recordings use a recorder and a player of their own, which are stopped or closed
// before component sounds play.
bool IsMedia(uint8_t type) { return type == ctSound || type == ctVideo; }

}  // namespace

// Gives nullptr for a wrong number, a component that is not media or one without a viewer, so
// callers can pass any number and test only the result.
IMediaPlayer* TElWind::PlayerOf(int k) {
  if (!ValidComponent(k) || !IsMedia(GetType(k)) || !Viewers[k]) return nullptr;
  return Viewers[k]->MediaPlayer();
}

// Carries the stored play range over to an open player; a closed one is left alone.
void TElWind::ApplyExtract(int k) {
  IMediaPlayer* player = PlayerOf(k);
  if (!player || !player->IsOpen()) return;
  int32_t start = 0, end = 0;
  ComponentData->GetPlayRange(k, start, end);
  const int32_t length = player->Length();
  // A range from 0 to 0, or from 0 to the full length, means the whole file, and the player gets 0
  // and 0 for no limits.
  if (start == 0 && (end == 0 || end == length)) {
    player->SetStartPosition(0);
    player->SetEndPosition(0);
    return;
  }
  player->SetStartPosition(start);
  // An end beyond the file is pulled back and stored: with a length of 60000, the range 5000 to
  // 90000 becomes 5000 to 60000. A length of 0 gives nothing to compare with, so the end stays as
  // it is.
  if (length > 0 && end > length) {
    end = length;
    ComponentData->SetPlayRange(k, start, end);
    SetModifyStatus(mbTemplate);
  }
  player->SetEndPosition(end);
  player->Seek(start);
}

bool TElWind::PreparePlayer(int k, bool rewind) {
  if (db_.Settings.BlockPlayers) return false;
  IMediaPlayer* player = PlayerOf(k);
  if (!player) return false;
  try {
    if (!player->IsOpen() && !player->Open()) return false;
    // Only after this player has opened, so a file that fails to open does not silence what is
    // playing now.
    ClosePlayersExcept(k);
    // The end of this playback comes back to the component's number now.
    player->OnCompleted = [this, k] { MediaCompleted(k); };
    // The limits must be set before the rewind and before the track bar is set up, as both come
    // after the extract is known.
    ApplyExtract(k);
    if (rewind) player->Rewind();
    if (GetPlayerPanel(k) == pkSlider) Viewers[k]->SetupTrackBar();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error preparing player #" + std::to_string(k), e);
    return false;
  }
}

void TElWind::PlayMedia(int k, bool rewind) {
  if (!PreparePlayer(k, rewind)) return;
  IMediaPlayer* player = PlayerOf(k);
  player->Play();
  // A player that could not play (no sound device) stays stopped.
  if (const TPlayerMode mode = player->Mode(); mode != TPlayerMode::Playing) {
    Viewers[k]->UpdatePlayerButtons(mode);
    return;
  }
  // Set only once the player really plays, so MediaCompleted never repeats a component that failed
  // to start.
  playing_ = k;
  ContinuousPlay = GetContinuous(k);
  Viewers[k]->UpdatePlayerButtons(TPlayerMode::Playing);
}

void TElWind::StopMedia(int k) {
  IMediaPlayer* player = PlayerOf(k);
  if (!player || !player->IsOpen()) return;
  // Cleared before the stop, so that a completion reported by stopping does not start the playback
  // again.
  ContinuousPlay = false;
  player->Stop();
  Viewers[k]->UpdatePlayerButtons(TPlayerMode::Stopped);
}

void TElWind::PauseMedia(int k) {
  IMediaPlayer* player = PlayerOf(k);
  if (!player || !player->IsOpen()) return;
  player->Pause();
  // The buttons follow the mode the player reports, not the one asked for. ContinuousPlay is kept,
  // so a resumed sound still repeats.
  Viewers[k]->UpdatePlayerButtons(player->Mode());
}

// Component numbers start at 1, so k = 0 spares none. Component players are stopped but stay open;
// only the player of the learner's recording is closed.
void TElWind::ClosePlayersExcept(int k) {
  for (int i = 1; i <= GetComponentNo(); ++i) {
    if (i == k) continue;
    IMediaPlayer* player = PlayerOf(i);
    if (!player || !player->IsOpen()) continue;
    const TPlayerMode mode = player->Mode();
    if (mode == TPlayerMode::Playing || mode == TPlayerMode::Paused || mode == TPlayerMode::Seeking) {
      player->Stop();
      Viewers[i]->UpdatePlayerButtons(TPlayerMode::Stopped);
    }
  }
  if (playing_ != k) playing_ = 0;
  if (userSound_ && userSound_->IsOpen()) userSound_->Close();
}

void TElWind::UpdatePlayerPanels() {
  for (int i = 1; i <= GetComponentNo(); ++i)
    if (IMediaPlayer* player = PlayerOf(i)) Viewers[i]->UpdatePlayerButtons(player->Mode());
}

void TElWind::MediaCompleted(int k) {
  UpdatePlayerPanels();
  // A script waiting for the end of a playback goes on.
  ScriptPlaybackEnded();
  // Repeats only the component that was started last. The player and the block setting are checked
  // again, since either may have changed during the playback.
  if (!ContinuousPlay || k != playing_) return;
  IMediaPlayer* player = PlayerOf(k);
  if (!player || !player->IsOpen() || db_.Settings.BlockPlayers) return;
  ApplyExtract(k);
  player->Rewind();
  player->Play();
  Viewers[k]->UpdatePlayerButtons(TPlayerMode::Playing);
}

int AutoplayComponent(TElWind& w) {
  if (w.ElementNo == 0 || w.Db().Settings.BlockPlayers) return 0;
  // The set holds one bit for each component state: the set 4 shifted right by state 2 gives 1, so
  // the state is in it, while state 1 gives 2, whose lowest bit is 0.
  const auto holds = [&w](int k, TDisplayAt set) { return ((set >> w.GetComponentState(k)) & 1) != 0; };
  // Sounds set to play in their state play as they are shown.
  for (int k = 1; k <= w.GetComponentNo(); ++k)
    if (w.GetType(k) == ctSound && holds(k, w.ComponentData->GetPlayAt(k))) return 0;
  // Reached only when no sound plays by its own setting. The first media component displayed in
  // its present state is chosen, and 0 means none.
  for (int k = 1; k <= w.GetComponentNo(); ++k)
    if (IsMedia(w.GetType(k)) && holds(k, w.ComponentData->GetDisplayAt(k))) return k;
  return 0;
}

// Force passes over the element's autoplay setting, but not over the block on players, which
// AutoplayComponent and PreparePlayer both check.
void TElWind::Autoplay(bool force) {
  if (!force && (!Shown() || ComponentData->GetAutoPlay() == 0)) return;
  if (const int k = AutoplayComponent(*this); k != 0) PlayMedia(k, false);
}

uint8_t TElWind::GetPlayerPanel(int k) { return ValidComponent(k) && IsMedia(GetType(k)) ? ComponentData->GetPanel(k) : 0; }

bool TElWind::GetContinuous(int k) {
  return ValidComponent(k) && IsMedia(GetType(k)) && ComponentData->GetContinuous(k) != 0;
}

void TElWind::SetPlayerPanel(int k, uint8_t kind) {
  if (!ValidComponent(k) || !IsMedia(GetType(k)) || Access() != amFullAccess) return;
  try {
    ComponentData->SetPanel(k, kind);
    SetModifyStatus(mbTemplate);
    if (Viewers[k]) Viewers[k]->SetPanelKind(kind);
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting player panel", e);
  }
}

void TElWind::ToggleContinuous(int k) {
  if (!ValidComponent(k) || !IsMedia(GetType(k)) || Access() != amFullAccess) return;
  const bool on = !GetContinuous(k);
  ComponentData->SetContinuous(k, on ? 1 : 0);
  SetModifyStatus(mbTemplate);
  // A component playing now obeys the new setting at once; for another one PlayMedia reads it at
  // the next start.
  if (IMediaPlayer* player = PlayerOf(k); player && player->Mode() == TPlayerMode::Playing && playing_ == k)
    ContinuousPlay = on;
  view_.RefreshCommands();
}

void TElWind::AskVideoFrames(int k) {
  IMediaPlayer* player = PlayerOf(k);
  if (!player || GetType(k) != ctVideo) return;
  const int current = player->Frames();
  // A present value above 50 raises the limit: with 80 set, 1 to 80 are accepted.
  const int most = std::max(50, current);
  std::string value = std::to_string(current);
  for (;;) {
    if (!MessageBoxSeam->InputQuery("Video frames per step", "New value", value)) return;
    try {
      size_t used = 0;
      const int frames = std::stoi(value, &used);
      // The number must use up the whole entry: "12x" converts to 12 but uses only 2 of 3
      // characters, so the question comes again. Cancelling is the way out without a valid number.
      if (used == value.size() && frames >= 1 && frames <= most) {
        player->SetFrames(frames);
        return;
      }
    } catch (const std::exception&) {
      // Not a whole number: asked again.
    }
  }
}

// The player lets go of the file while the section is edited, and opens it again whether or not
// the change was accepted. The stored range changes only on acceptance.
void TElWind::EditExtract(int k) {
  IMediaPlayer* player = PlayerOf(k);
  if (!player || !player->IsOpen() || Access() != amFullAccess) return;
  const std::string file = player->File();
  ClosePlayersExcept(0);
  player->Close();
  TTrackSection section;
  ComponentData->GetPlayRange(k, section.Start, section.End);
  const bool accepted = view_.EditTrackSection(file, section);
  player->Open();
  if (accepted) {
    ComponentData->SetPlayRange(k, section.Start, section.End);
    SetModifyStatus(mbTemplate);
  }
  ApplyExtract(k);
  if (GetPlayerPanel(k) == pkSlider && Viewers[k]) Viewers[k]->SetupTrackBar();
}

void TElWind::ResetExtract(int k) {
  if (!ValidComponent(k) || !IsMedia(GetType(k)) || Access() != amFullAccess) return;
  if (AskYesNoCancel("Reset extract?") != mrYes) return;
  // Zero for both ends means the whole file, so ApplyExtract then lifts the player's limits.
  ComponentData->SetPlayRange(k, 0, 0);
  SetModifyStatus(mbTemplate);
  ApplyExtract(k);
  if (GetPlayerPanel(k) == pkSlider && Viewers[k]) Viewers[k]->SetupTrackBar();
}

void TElWind::AdjustLinkedSoundText(int k, int32_t member) {
  if (!ValidComponent(k) || GetType(k) != ctSound || member <= 0) return;
  try {
    IRegistry* sounds = db_.GetRegistry(rkSound);
    if (!sounds) return;
    const TCharSet blanks = MakeCharSet("\r\n ");
    const auto nameOf = [&](int32_t position) {
      std::string name;
      if (position > 0) sounds->GetMemberName(position, name);
      TrimCharSet(name, blanks, true, true);
      return name;
    };
    const int32_t current = ComponentData->GetSoundMember(k);
    std::string text = GetComponentText(k);
    TrimCharSet(text, blanks, true, true);
    // A component without a sound yet is compared with the new member's own name.
    const std::string old = nameOf(current > 0 ? current : member);
    const std::string name = nameOf(member);
    // Asks only when the text is not just the old sound's name. With the old name "dog" and the
    // new one "cat", the text "dog" is replaced silently, while "my dog" is replaced only after a
    // yes.
    if (text != old && !text.empty() && !old.empty()) {
      if (AskYesNo("Replace sound's text?\r\nReplace: " + text + "\r\nWith: " + name) != mrYes) return;
    }
    SetComponentText(k, name);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adjusting linked sound text", e);
  }
}

// ---------------------------------------------------------------- the learner's recordings

std::string TElWind::UserSoundFileName() {
  std::string temp;
  // An empty name means there is no temporary folder; the callers test for it before touching a
  // file.
  if (!db_.GetTempFolder(temp)) return {};
  return UserSoundFile(temp, ElementNo).string();
}

bool TElWind::UserRecording() const { return recorder_ && recorder_->Recording(); }

void TElWind::PlayOriginalSound(int k) {
  // Ends a recording still running, so the original is not recorded over the learner's voice.
  if (UserRecording()) RecordUserSound(false);
  if (userSound_ && userSound_->IsOpen()) userSound_->Close();
  PlayMedia(k, true);
}

// True starts a recording and false ends it; the result says whether a recording was started.
bool TElWind::RecordUserSound(bool down) {
  try {
    if (down) {
      if (!Shown() || Access() == amReadOnly || db_.Settings.BlockPlayers) return false;
      if (!recorder_) recorder_ = view_.CreateSoundRecorder();
      if (!recorder_) return false;
      ClosePlayersExcept(0);
      const std::string file = UserSoundFileName();
      if (file.empty() || !MakeDirectoryPath(std::filesystem::path(file).parent_path().string())) return false;
      recorder_->Start(file);
      return true;
    }
    // Stopping checks neither access nor the block on players, so a recording that was begun can
    // still be ended after those change.
    if (recorder_ && recorder_->Recording()) recorder_->Stop();
    return false;
  } catch (const std::exception& e) {
    ShowExceptionError("Error recording user sound", e);
    return false;
  }
}

void TElWind::PlayUserSound() {
  // The recording has to be finished before its file can be played.
  if (UserRecording()) RecordUserSound(false);
  if (db_.Settings.BlockPlayers) return;
  const std::string file = UserSoundFileName();
  if (file.empty() || !FileExistsPlain(file)) return;
  ClosePlayersExcept(0);
  // Created at the first use and kept; it is closed before each new file is set.
  if (!userSound_) userSound_ = view_.CreateMediaPlayer();
  if (!userSound_) return;
  userSound_->Close();
  userSound_->SetFile(file);
  if (userSound_->Open()) userSound_->Play();
}

void TElWind::DeleteUserSound() {
  if (UserRecording()) RecordUserSound(false);
  // Player and recorder let go of the file before it is removed.
  if (userSound_ && userSound_->IsOpen()) userSound_->Close();
  const std::string file = UserSoundFileName();
  if (file.empty() || !FileExistsPlain(file)) return;
  std::error_code error;
  std::filesystem::remove(file, error);
  // Whether the file still exists decides, not the error code, which only keeps the removal from
  // throwing.
  if (FileExistsPlain(file)) {
    ShowError("Cannot delete " + file);
    return;
  }
  DeleteIfEmpty(std::filesystem::path(file).parent_path().string());
}

}  // namespace kv
