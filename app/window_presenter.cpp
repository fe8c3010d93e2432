#include "app/window_presenter.h"

#include <algorithm>
#include <vector>

#include "app/several_logs.h"

namespace {

// The progress bar is drawn at most every 50 ms, and at its end: drawing
// each step would cost the export more than it shows.
constexpr std::chrono::milliseconds kProgressEvery{50};

void ShowRow(WindowPresenter& p, int k) {
  const Channel& c = p.State.Table[k];
  p.View.SetBox(kEnabledBoxBase + k, c.Enabled != 0);
  p.View.ShowColor(kColorSwatchBase + k, c.Color);
  for (const auto& [base, text] : {std::pair{kNameFieldBase, &c.Name}, std::pair{kUnitFieldBase, &c.Unit},
                                   std::pair{kMinFieldBase, &c.Min}, std::pair{kMaxFieldBase, &c.Max}}) {
    p.View.SetText(base + k, *text);
  }
  if (p.View.NameControl) {
    for (const int base :
         {kEnabledBoxBase, kNameFieldBase, kUnitFieldBase, kColorSwatchBase, kMinFieldBase, kMaxFieldBase}) {
      p.View.NameControl(base + k, AccessibleName(base + k, c.Name));
    }
  }
}

void Convert(WindowPresenter& p) {
  if (p.Converted) return;
  p.Converted = true;
  std::vector<RowTexts> typed;
  for (int k = 1; k <= RowCount(p.State); ++k) {
    typed.push_back({p.View.Text(kNameFieldBase + k), p.View.Text(kUnitFieldBase + k), p.View.Text(kMinFieldBase + k),
                     p.View.Text(kMaxFieldBase + k)});
  }
  const int32_t maximum = ProgressMaximum(p.State);
  int32_t last = 0;
  const std::vector<LogProblem> problems = ConvertRows(p.State, typed, [&](int32_t position) {
    last = position;
    ReportProgress(p, last, maximum);
  });
  p.View.ShowProgress(last);
  if (!problems.empty()) p.View.ShowMessage(NotConvertedMessage(p.State, problems));
  p.View.Close();
}

}  // namespace

int RowCount(const ProgramState& state) { return std::max(UsedSlots(state.Log.ColumnCount) - 1, 0); }

void ShowTable(WindowPresenter& p) {
  for (int k = 1; k <= RowCount(p.State); ++k) ShowRow(p, k);
}

void ControlClicked(WindowPresenter& p, int id, bool checked) {
  if (p.Closed) return;
  if (id == kConvertButtonId) {
    Convert(p);
  } else if (id == kResetButtonId) {
    ResetChannels(p.State);
    ShowTable(p);
  } else if (id > kEnabledBoxBase && id <= kEnabledBoxBase + RowCount(p.State)) {
    ToggleChannel(p.State, id - kEnabledBoxBase, checked);
  } else if (id > kColorSwatchBase && id <= kColorSwatchBase + RowCount(p.State)) {
    const int k = id - kColorSwatchBase;
    const int32_t chosen = p.View.PickColor(p.State.Table[k].Color);
    if (ChooseColour(p.State, k, chosen)) p.View.ShowColor(id, chosen);
  }
}

void WindowClosed(WindowPresenter& p) { p.Closed = true; }

void ReportProgress(WindowPresenter& p, int32_t position, int32_t maximum) {
  const auto now = std::chrono::steady_clock::now();
  if (position != maximum && now - p.LastProgress < kProgressEvery) return;
  p.LastProgress = now;
  p.View.ShowProgress(position);
}
