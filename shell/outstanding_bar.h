#pragma once
// The status bar's bar of today's repetitions: blue for what is done, red
// for the final drill's share, white for what is still outstanding, across
// the day's maximum of outstanding elements.
namespace kv {

struct TOutstandingBarSpans {
  // Blue from 0 to Red, red from Red to White, white from White to Width;
  // without a maximum the whole width is plain (button face).
  int Red = 0, White = 0, Width = 0;
  bool Plain = false;
};

// outstanding, drill and maximum below 0 count as 0. With a maximum M,
// White = round((1 - outstanding / M) x width) and Red = round((1 -
// (outstanding + drill) / M) x width), both kept within the bar.
TOutstandingBarSpans OutstandingBarSpans(int outstanding, int drill, int maximum, int width);

}  // namespace kv
