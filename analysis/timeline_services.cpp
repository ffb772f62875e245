/*
 * Hands the collection's calls on to the one global Timeline; it counts as in use while it is
 * modified and its file not unreadable.
 */
#include "analysis/timeline_services.h"

#include "analysis/timeline.h"

namespace kv {

void TTimelineServices::LoadTimelineFile(const std::string& path) {
  Timeline.FileName = path;
  Timeline.Load(path);
}

void TTimelineServices::SaveTimelineFile(const std::string& path) { Timeline.Save(path); }

void TTimelineServices::CloseActivityBlock() { Timeline.CloseActivityBlock(); }

bool TTimelineServices::TimelineInUse() { return Timeline.Modified && !Timeline.Unreadable(Timeline.FileName); }

}  // namespace kv
