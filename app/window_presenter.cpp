#include "app/window_presenter.h"

#include <algorithm>
#include <vector>

namespace {

// The progress bar is drawn at most every 50 ms, and at its end: drawing
// each step would cost the export more than it shows.
constexpr std::chrono::milliseconds kProgressEvery{50};

void ShowRow(WindowPresenter& p, int k) {
  const Channel& c = p.state.table[k];
  p.view.setBox(kEnabledBoxBase + k, c.Enabled != 0);
  p.view.showColor(kColorSwatchBase + k, c.Color);
  for (const auto& [base, text] : {std::pair{kNameFieldBase, &c.Name}, std::pair{kUnitFieldBase, &c.Unit},
                                   std::pair{kMinFieldBase, &c.Min}, std::pair{kMaxFieldBase, &c.Max}}) {
    p.view.setText(base + k, *text);
  }
  if (p.view.nameControl) {
    for (const int base :
         {kEnabledBoxBase, kNameFieldBase, kUnitFieldBase, kColorSwatchBase, kMinFieldBase, kMaxFieldBase}) {
      p.view.nameControl(base + k, AccessibleName(base + k, c.Name));
    }
  }
}

void Convert(WindowPresenter& p) {
  if (p.converted) return;
  p.converted = true;
  std::vector<RowTexts> typed;
  for (int k = 1; k <= RowCount(p.state); ++k) {
    typed.push_back({p.view.text(kNameFieldBase + k), p.view.text(kUnitFieldBase + k), p.view.text(kMinFieldBase + k),
                     p.view.text(kMaxFieldBase + k)});
  }
  const int32_t maximum = ProgressMaximum(p.state.log.LogRows.size());
  int32_t last = 0;
  const ExportResult result = ConvertRows(p.state, typed, [&](int64_t n) {
    // A bar counts in int: a log beyond that fills it at its maximum.
    last = static_cast<int32_t>(std::min<int64_t>(n, maximum));
    ReportProgress(p, last, maximum);
  });
  p.view.showProgress(last);
  if (!result.Ok) p.view.reportFailure(result.FailedFile, result.Reason);
  p.view.close();
}

}  // namespace

int RowCount(const ProgramState& state) { return std::max(UsedSlots(state.log.ColumnCount) - 1, 0); }

void ShowTable(WindowPresenter& p) {
  for (int k = 1; k <= RowCount(p.state); ++k) ShowRow(p, k);
}

void ControlClicked(WindowPresenter& p, int id, bool checked) {
  if (p.closed) return;
  if (id == kConvertButtonId) {
    Convert(p);
  } else if (id == kResetButtonId) {
    ResetChannels(p.state);
    ShowTable(p);
  } else if (id > kEnabledBoxBase && id <= kEnabledBoxBase + RowCount(p.state)) {
    ToggleChannel(p.state, id - kEnabledBoxBase, checked);
  } else if (id > kColorSwatchBase && id <= kColorSwatchBase + RowCount(p.state)) {
    const int k = id - kColorSwatchBase;
    const int32_t chosen = p.view.pickColor(p.state.table[k].Color);
    if (ChooseColour(p.state, k, chosen)) p.view.showColor(id, chosen);
  }
}

void WindowClosed(WindowPresenter& p) { p.closed = true; }

void ReportProgress(WindowPresenter& p, int32_t position, int32_t maximum) {
  const auto now = std::chrono::steady_clock::now();
  if (position != maximum && now - p.lastProgress < kProgressEvery) return;
  p.lastProgress = now;
  p.view.showProgress(position);
}
