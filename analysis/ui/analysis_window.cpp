/*
 * Shows the collection's learning statistics in one window with eight notebook pages: graphs on
 * seven and an editable matrix grid on the other. Tab, combo and page changes lead to RefreshPage,
 * which saves pending matrix edits, enables the commands, builds the current page and schedules
 * its painting. The flat pages share the engine Graph and the 3-D pages share Graph3D, so a page
 * has to be built again whenever it comes to the front. While code itself moves tabs or fills
 * cells, filling_ is set and the signal handlers do nothing. Chosen pages are read from the
 * collection's settings at opening and written back at closing.
 */
#include "analysis/ui/analysis_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/daily_statistics.h"
#include "analysis/ui/analysis_paint_box.h"
#include "analysis/ui/form_printer.h"
#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/help_seam.h"
#include "foundation/ui/window_placement_ui.h"
#include "platform/ini_file.h"
#include "scheduling/algorithm.h"

namespace kv {

// The open window, or null. The constructor sets it; an accepted close or the destructor clears
// it.
TAnalysisDlg* TAnalysisDlg::instance_ = nullptr;

namespace {

// Both lists are indexed by the filter number 0 to 2, so their order must stay the same: the combo
// shows these names and the ViewMode button the short ones below.
const char* const ViewFilterNames[] = {"All elements", "Items only", "Topics only"};
const char* const ViewModeTexts[] = {"All", "Items", "Topics"};

QTabBar* NewTabs(const char* name, std::initializer_list<QString> tabs) {
  auto* bar = new QTabBar;
  bar->setObjectName(name);
  bar->setShape(QTabBar::RoundedSouth);
  bar->setExpanding(false);
  bar->setUsesScrollButtons(true);
  bar->setDrawBase(false);
  for (const QString& t : tabs) bar->addTab(t);
  return bar;
}

// Only the first caption carries the prefix: "Lapses: " from 0 to 10 gives "Lapses: 0", "1" and so
// on to "10", eleven tabs.
QStringList Numbered(const QString& first, int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << (i == from ? first + QString::number(i) : QString::number(i));
  return out;
}

// One tab for each of the 20 A-Factor categories; tab i stands for category i + 1, and the
// handlers add that 1 back.
QStringList AFactorTabs(const QString& prefix) {
  QStringList out;
  for (int c = 1; c <= 20; ++c)
    out << (c == 1 ? prefix : QString()) + QString::fromStdString(FixedText(ItemCategoryAFactor(c), 1));
  return out;
}

QTabBar* NewTabs(const char* name, const QStringList& tabs) {
  // The empty braces pick the initializer-list overload above, so this does not call itself.
  QTabBar* bar = NewTabs(name, {});
  for (const QString& t : tabs) bar->addTab(t);
  return bar;
}

// A reference into the algorithm's state, not a copy: SaveMatrixEdits changes the record through
// it.
TOptimizationRecord& CommittedRecord() { return Algorithm.State().Committed(); }

}  // namespace

TAnalysisDlg* TAnalysisDlg::ShowAnalysis(TDatabase& db, QWidget* owner) {
  // A second call brings the existing window to the front; its db and owner arguments are then not
  // used.
  if (instance_) {
    if (instance_->isHidden() || instance_->isMinimized()) instance_->showNormal();
    instance_->raise();
    instance_->activateWindow();
    return instance_;
  }
  auto* form = new TAnalysisDlg(db, owner);
  // LoadSettings moves the tabs with filling_ set and so builds nothing; the RefreshPage after it
  // builds the chosen page once.
  form->LoadSettings();
  form->RefreshPage();
  RestoreWindowPlacement(form, "Analysis");
  form->show();
  form->raise();
  form->OK->setFocus();
  return form;
}

void UpdateAnalysisWindow() {
  if (TAnalysisDlg* w = TAnalysisDlg::Instance()) {
    w->RefreshPage();
    // RefreshPage merely schedules painting; repaint() does not wait for the event loop.
    w->repaint();
  }
}

TAnalysisDlg::TAnalysisDlg(TDatabase& db, QWidget* owner) : QWidget(owner, Qt::Window), db_(db) {
  instance_ = this;
  // Closing deletes the window, so a pointer from ShowAnalysis must not be kept past the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("AnalysisDlg");
  setWindowTitle("Analysis");
  // The grid does not exist yet, but Qt holds back the resize event of a hidden widget until it is
  // shown, so resizeEvent finds it.
  resize(760, 540);
  Graph.DayText = [this](int32_t day) { return db_.DayToString(day); };
  Graph.ButtonFace = Graph3D.ButtonFace = palette().color(QPalette::Button);
  Graph3D.AverageCharWidth = fontMetrics().averageCharWidth();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Bottom = new QWidget(this);
  Bottom->setObjectName("Bottom");
  auto* bar = new QHBoxLayout(Bottom);
  bar->setContentsMargins(4, 2, 4, 2);
  // Each row of the command table becomes one action. Rows marked InMenu go to the pop-up menu and
  // get no button, so Button() has nothing for them; the others get a tool button on the bottom
  // bar.
  for (const TAnalysisCommandRow& row : AnalysisCommands) {
    auto* action = new QAction(row.Caption, this);
    action->setObjectName(row.Name);
    if (*row.Shortcut) action->setShortcut(QKeySequence(row.Shortcut));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(row.Hint);
    action->setStatusTip(row.Hint);
    const TAnalysisCommand id = row.Id;
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    // The window must own the action too, or the shortcut of a command that sits in the pop-up
    // menu alone would not work.
    addAction(action);
    actions_[static_cast<size_t>(id)] = action;
    if (row.InMenu) {
      PopupMenu1->addAction(action);
      continue;
    }
    auto* button = new QToolButton(Bottom);
    button->setObjectName(QString(row.Name) + "Button");
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buttons_[static_cast<size_t>(id)] = button;
    if (id == TAnalysisCommand::ViewMode) continue;  // beside the combo
    bar->addWidget(button);
  }
  OK = new QPushButton("&Close", Bottom);
  OK->setObjectName("OK");
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, [this] { Run(TAnalysisCommand::Close); });
  bar->addWidget(OK);
  ViewCombo = new QComboBox(Bottom);
  ViewCombo->setObjectName("ViewCombo");
  for (const char* name : ViewFilterNames) ViewCombo->addItem(name);
  bar->addWidget(ViewCombo);
  bar->addWidget(Button(TAnalysisCommand::ViewMode));
  XYLabel = new QLabel(Bottom);
  XYLabel->setObjectName("XYLabel");
  bar->addWidget(XYLabel, 1);
  // activated is raised by the user's choice and not by setCurrentIndex, so code that moves the
  // combo must call ApplyViewFilter itself, as Run does.
  connect(ViewCombo, &QComboBox::activated, this, [this](int index) {
    ApplyViewFilter(index);
    OK->setFocus();
  });

  DistrPaintBox = NewGraphBox("DistrPaintBox", false);
  CurvePaintBox = NewGraphBox("CurvePaintBox", false);
  Curve3DPaintBox = NewGraphBox("Curve3DPaintBox", true);
  GraphPaintBox = NewGraphBox("GraphPaintBox", false);
  PaintBox3D = NewGraphBox("PaintBox3D", true);
  ApxPaintBox = NewGraphBox("ApxPaintBox", false);
  UsePaintBox = NewGraphBox("UsePaintBox", false);
  StringGrid1 = new QTableWidget(20, 20);
  StringGrid1->setObjectName("StringGrid1");
  QStringList columns, rows;
  for (int c = 1; c <= 20; ++c) columns << QString::fromStdString(FixedText(ItemCategoryAFactor(c), 1));
  for (int n = 1; n <= 20; ++n) rows << QString::number(n);
  StringGrid1->setHorizontalHeaderLabels(columns);
  StringGrid1->setVerticalHeaderLabels(rows);
  // Every cell gets its item here, before itemChanged is connected; FillMatrix and SaveMatrixEdits
  // use the items without a null check.
  for (int n = 0; n < 20; ++n)
    for (int c = 0; c < 20; ++c) StringGrid1->setItem(n, c, new QTableWidgetItem);
  // A double click opens the cell's forgetting curve; typing edits.
  StringGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

  DistrTabSet = NewTabs("DistrTabSet", {"&Intervals", "A-&Factors", "&Repetitions", "&Lapses"});
  RepTabSet = NewTabs("RepTabSet", Numbered("Repetition: ", 1, 20));
  LapsesTabSet = NewTabs("LapsesTabSet", Numbered("Lapses: ", 0, 10));
  AFTabSet = NewTabs("AFTabSet", AFactorTabs("A-Factor: "));
  AF3DTabSet = NewTabs("AF3DTabSet", AFactorTabs("A-Factor: "));
  GraphTabset = NewTabs("GraphTabset", {"First Grade vs A-Factor", "Grade vs Forgetting Index", "D-Factor vs A-Factor",
                                        "First Interval"});
  ThreeDTabSet = NewTabs("ThreeDTabSet", {"R-Factor Matrix", "O-Factor Matrix", "Cases"});
  ApxTabSet = NewTabs("ApxTabSet", AFactorTabs(""));
  MatrixTabSet = NewTabs("MatrixTabSet", {"&OF Matrix", "&RF Matrix", "&Cases", "&Intervals", "&D-Factors"});
  QStringList uses;
  for (const TUseSeries& s : UseSeries) uses << s.Caption;
  UseTabIndex = NewTabs("UseTabIndex", uses);
  // The window starts at repetition 1, whose curves are chosen by lapses. SelectRepetition swaps
  // the two bars later.
  AFTabSet->hide();

  Notebook = new QTabWidget(this);
  Notebook->setObjectName("Notebook");
  // The pages must be added in the order of TAnalysisPage, because Page() casts the notebook's
  // index to it.
  NewPage("&Distributions", DistrPaintBox, {DistrTabSet});
  NewPage("&Forgetting Curves", CurvePaintBox, {LapsesTabSet, AFTabSet, RepTabSet});
  NewPage("3-D &Curves", Curve3DPaintBox, {AF3DTabSet});
  NewPage("&Graphs", GraphPaintBox, {GraphTabset});
  NewPage("&3-D Graphs", PaintBox3D, {ThreeDTabSet});
  NewPage("&Approximations", ApxPaintBox, {ApxTabSet});
  NewPage("&Matrices", StringGrid1, {MatrixTabSet});
  NewPage("&Use", UsePaintBox, {UseTabIndex});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Notebook, 1);
  layout->addWidget(Bottom);

  // Connected after all pages and tabs are in place: adding the first tab to an empty bar raises
  // currentChanged, which would build a view in the middle of construction.
  const auto refresh = [this] {
    if (!filling_) RefreshPage();
  };
  connect(Notebook, &QTabWidget::currentChanged, this, refresh);
  for (QTabBar* tabs : {DistrTabSet, UseTabIndex, GraphTabset, ThreeDTabSet, ApxTabSet})
    connect(tabs, &QTabBar::currentChanged, this, refresh);
  connect(MatrixTabSet, &QTabBar::currentChanged, this, [this] {
    if (filling_) return;
    RefreshPage();
    Notebook->setFocus();
  });
  // An index of -1 means that no tab is current and is ignored here and in the handlers below.
  connect(RepTabSet, &QTabBar::currentChanged, this, [this](int index) {
    if (!filling_ && index >= 0) SelectRepetition(index);
  });
  // Both bars set the same row number, as one of them is shown at a time: tab 3 gives row 4, which
  // means 3 lapses in the one bar and category 4 in the other.
  for (QTabBar* tabs : {LapsesTabSet, AFTabSet})
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
      if (filling_ || index < 0) return;
      ForgettingCurveRow = index + 1;
      RefreshPage();
    });
  connect(AF3DTabSet, &QTabBar::currentChanged, this, [this](int index) {
    if (filling_ || index < 0) return;
    Curve3DCategory = index + 1;
    RefreshPage();
  });
  // Remembers which matrix the edit belongs to. The cells themselves stay in the grid until
  // SaveMatrixEdits collects them.
  connect(StringGrid1, &QTableWidget::itemChanged, this, [this] {
    if (filling_) return;
    const TPendingMatrixEdit edit = EditOfView(static_cast<TMatrixView>(MatrixTabSet->currentIndex()));
    if (edit != meNone) PendingMatrixEdit = edit;
  });
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TAnalysisDlg::MatrixDoubleClicked);

  UsePaintBox->OnPress = [this](QMouseEvent& e) {
    if (e.button() != Qt::LeftButton) return;
    MouseDownX = e.position().toPoint().x();
    MouseDownY = e.position().toPoint().y();
  };
  // The release is judged together with the place of the press, so both a click and a drag can be
  // told from the two points.
  UsePaintBox->OnRelease = [this](QMouseEvent& e) {
    if (e.button() != Qt::LeftButton) return;
    const QPoint at = e.position().toPoint();
    if (ReleaseOnUseGraph(Graph, MouseDownX, MouseDownY, at.x(), at.y())) RepaintAll();
  };
  UsePaintBox->OnMove = [this](QMouseEvent& e) {
    const QPoint at = e.position().toPoint();
    const QString text = QString::fromStdString(UseGraphReadout(Graph, at.x(), at.y()));
    XYLabel->setText(text);
    UsePaintBox->setToolTip(text);
  };
}

TAnalysisDlg::~TAnalysisDlg() {
  // A window opened between this one's close and its deletion has already taken over instance_ and
  // must keep it.
  if (instance_ == this) instance_ = nullptr;
}

// The box keeps no picture of its own: it draws whatever the shared engine holds at that moment,
// scaled to the box's current size.
TPaintBox* TAnalysisDlg::NewGraphBox(const char* name, bool threeD) {
  auto* box = new TPaintBox(name);
  if (threeD)
    box->OnPaint = [this, box](QPainter& p) { Graph3D.Draw(p, box->size()); };
  else
    box->OnPaint = [this, box](QPainter& p) { Graph.Draw(p, box->size()); };
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box, &QWidget::customContextMenuRequested, this,
          [this, box](const QPoint& at) { PopupMenu1->popup(box->mapToGlobal(at)); });
  return box;
}

QWidget* TAnalysisDlg::NewPage(const char* caption, QWidget* surface, std::initializer_list<QTabBar*> tabs) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(surface, 1);
  // The bars go below the surface in the order given; a hidden bar takes up no room.
  for (QTabBar* t : tabs) layout->addWidget(t);
  Notebook->addTab(page, caption);
  return page;
}

// The notebook reports -1 when it has no current page; that counts as the first page.
TAnalysisPage TAnalysisDlg::Page() const { return static_cast<TAnalysisPage>(std::max(Notebook->currentIndex(), 0)); }

QTabBar* TAnalysisDlg::CurrentTabSet() const {
  switch (Page()) {
    case apDistributions: return DistrTabSet;
    // Of the three bars on this page the repetitions are the ones that Next, Previous and First
    // walk through.
    case apForgettingCurves: return RepTabSet;
    case apCurves3D: return AF3DTabSet;
    case apGraphs: return GraphTabset;
    case apGraphs3D: return ThreeDTabSet;
    case apApproximations: return ApxTabSet;
    case apMatrices: return MatrixTabSet;
    case apUse: return UseTabIndex;
  }
  return DistrTabSet;
}

void TAnalysisDlg::LoadSettings() {
  ForgettingCurveRow = ForgettingCurveRepetition = Curve3DCategory = 1;
  ViewFilter = vfAllElements;
  // These values hold when the collection has no settings file: page 1 is the forgetting curves,
  // and graph 3 is the first interval. If reading fails midway, the values read before the failure
  // stay.
  int page = 1, use = 0, distributions = 0, graphs = 3;
  try {
    if (TIniFile* ini = db_.CollectionIni.get()) {
      page = static_cast<int>(ini->ReadInteger("Defaults", "Analysis page", 1));
      use = static_cast<int>(ini->ReadInteger("Defaults", "Usage page", 0));
      distributions = static_cast<int>(ini->ReadInteger("Defaults", "Distributions page", 0));
      graphs = static_cast<int>(ini->ReadInteger("Defaults", "Graphs page", 3));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error in INI file", e);
  }
  // Keeps each tab change below from building a page; the caller refreshes once afterwards.
  filling_ = true;
  // A stored index out of range (an edited file) falls back to the first.
  const auto select = [](auto* tabs, int index) {
    tabs->setCurrentIndex(index >= 0 && index < tabs->count() ? index : 0);
  };
  select(Notebook, page);
  select(UseTabIndex, use);
  select(DistrTabSet, distributions);
  select(GraphTabset, graphs);
  ViewCombo->setCurrentIndex(0);
  Command(TAnalysisCommand::ViewMode)->setText(ViewModeTexts[0]);
  filling_ = false;
}

void TAnalysisDlg::SaveSettings() {
  TIniFile* ini = db_.CollectionIni.get();
  // A read-only collection keeps its settings file as it was.
  if (!ini || CollectionAccess == amReadOnly || db_.IsReadOnly()) return;
  // The indexes are stored as they are, so adding or moving pages or tabs changes what a stored
  // number selects. Bars without an entry here start at their first tab.
  ini->WriteInteger("Defaults", "Analysis page", Notebook->currentIndex());
  ini->WriteInteger("Defaults", "Usage page", UseTabIndex->currentIndex());
  ini->WriteInteger("Defaults", "Distributions page", DistrTabSet->currentIndex());
  ini->WriteInteger("Defaults", "Graphs page", GraphTabset->currentIndex());
}

void TAnalysisDlg::RefreshCommands() {
  TAnalysisState s;
  s.Page = Page();
  for (const TAnalysisCommandRow& row : AnalysisCommands)
    Command(row.Id)->setEnabled(AnalysisCommandEnabled(row.Id, s));
  // The element filter applies to the distributions alone, so its combo and button are hidden on
  // the other pages.
  ViewCombo->setVisible(s.Page == apDistributions);
  Button(TAnalysisCommand::ViewMode)->setVisible(s.Page == apDistributions);
}

void TAnalysisDlg::RefreshPage() {
  // Must come first: BuildView may refill the grid, and edits not yet collected from its cells
  // would be lost.
  SaveMatrixEdits();
  RefreshCommands();
  try {
    BuildView();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot show the analysis", e);
  }
  // Runs after a failed build too, so the boxes show what the engines now hold.
  RepaintAll();
}

void TAnalysisDlg::RepaintAll() {
  // update() schedules painting and skips hidden boxes, so asking all seven costs little.
  for (TPaintBox* box : {DistrPaintBox, CurvePaintBox, Curve3DPaintBox, GraphPaintBox, PaintBox3D, ApxPaintBox,
                         UsePaintBox})
    box->update();
}

void TAnalysisDlg::SaveMatrixEdits() {
  if (PendingMatrixEdit != meRFactors && PendingMatrixEdit != meCases) return;
  // The kind is taken from the pending mark and not from the matrix tab, which may already stand
  // on another matrix when this runs.
  const TPendingMatrixEdit edit = PendingMatrixEdit;
  // Cleared before anything can throw: a failed save is reported once and not tried again at the
  // next refresh.
  PendingMatrixEdit = meNone;
  try {
    CheckWriteAccess(TWriteKind::Content, db_.IsReadOnly());
    // The whole 20 by 20 grid is handed over as text, not just the changed cells.
    TMatrixTexts cells;
    for (int n = 0; n < 20; ++n)
      for (int c = 0; c < 20; ++c) cells[n][c] = StringGrid1->item(n, c)->text().toStdString();
    TOptimizationRecord& record = CommittedRecord();
    // The kv:: is needed, since the method of the same name hides the free function here. Faults
    // from the cells are reported, and the record is still written below.
    kv::SaveMatrixEdits(record, edit, cells).Report("Error saving the matrix");
    // The next repetition starts from the edited record.
    if (!Algorithm.State().Dirty()) Algorithm.State().SetTemporaryOptimizationRecord();
    db_.WriteOptimizationRecord();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot save the matrix", e);
  }
}

void TAnalysisDlg::BuildView() {
  // Faults of the calculation are gathered and reported once at the end; exceptions go to
  // RefreshPage instead.
  TComputationFaults faults;
  switch (Page()) {
    case apDistributions:
      BuildDistribution(db_.DataRecord, static_cast<TDistribution>(std::max(DistrTabSet->currentIndex(), 0)),
                        ViewFilter, Graph);
      break;
    case apForgettingCurves:
      faults = BuildForgettingCurve(CommittedRecord(), ForgettingCurveRow, ForgettingCurveRepetition, Graph);
      break;
    case apCurves3D: faults = BuildForgettingSurface(CommittedRecord(), Curve3DCategory, Graph3D); break;
    case apGraphs:
      faults = BuildFitGraph(CommittedRecord(), static_cast<TFitGraph>(std::max(GraphTabset->currentIndex(), 0)), Graph);
      break;
    case apGraphs3D:
      BuildSurface(CommittedRecord(), static_cast<TSurface>(std::max(ThreeDTabSet->currentIndex(), 0)), Graph3D);
      break;
    case apApproximations:
      // Tab 0 is category 1, so the first tab passes 1.
      faults = BuildApproximation(CommittedRecord(), std::max(ApxTabSet->currentIndex(), 0) + 1, Graph);
      break;
    case apMatrices: FillMatrix(); break;
    case apUse: {
      const int tab = std::max(UseTabIndex->currentIndex(), 0);
      const std::string folder = db_.CollectionFile("stats");
      // The lambda supplies a series by name from the collection's stats folder; UseSeriesValues
      // decides which names this tab needs.
      const std::vector<int64_t> values =
          UseSeriesValues(tab, [&](const std::string& name) { return ReadUseStatistic(folder, name); });
      const TUseSeries& series = UseSeries[static_cast<size_t>(tab)];
      FillUseGraph(Graph, series.Name, values, series.Divisor, db_.GetToday());
      break;
    }
  }
  faults.Report("Error in the analysis");
}

void TAnalysisDlg::FillMatrix() {
  const TMatrixView view = static_cast<TMatrixView>(std::max(MatrixTabSet->currentIndex(), 0));
  const TMatrixTexts texts = MatrixView(CommittedRecord(), view);
  // Edits are stored into the collection: only with full access.
  const bool editable = MatrixEditable(view) && FullAccess() && !db_.IsReadOnly();
  // setText and setFlags both raise itemChanged; without the guard, filling the grid would count
  // as a user's edit and be saved.
  filling_ = true;
  for (int n = 0; n < 20; ++n)
    for (int c = 0; c < 20; ++c) {
      QTableWidgetItem* item = StringGrid1->item(n, c);
      item->setText(QString::fromStdString(texts[n][c]));
      // Changes the editable bit alone and leaves the item's other flags as they were.
      item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
  filling_ = false;
  // Column widths depend on the texts just set.
  SizeGrid();
}

void TAnalysisDlg::SelectRepetition(int index) {
  const int before = ForgettingCurveRepetition;
  ForgettingCurveRepetition = index + 1;
  // The bars are swapped only when the choice crosses between repetition 1 and the later ones:
  // going from 1 to 4 shows the A-Factors, while going from 4 to 6 leaves them in place.
  if (before != 1 && ForgettingCurveRepetition == 1) {
    AFTabSet->hide();
    LapsesTabSet->show();
  } else if (before == 1 && ForgettingCurveRepetition != 1) {
    LapsesTabSet->hide();
    AFTabSet->show();
  }
  RefreshPage();
}

void TAnalysisDlg::ApplyViewFilter(int filter) {
  // The clamp keeps the value a valid index for ViewModeTexts; an index of -1 from the combo
  // becomes 0.
  ViewFilter = static_cast<TViewFilter>(std::clamp(filter, 0, 2));
  Command(TAnalysisCommand::ViewMode)->setText(ViewModeTexts[ViewFilter]);
  RefreshPage();
}

// Moves the notebook and both bars with filling_ set, then refreshes once; that refresh also saves
// edits still waiting in the grid. Row and column count from 0: a double click at row 4, column 7
// opens repetition 5 with A-Factor category 8.
void TAnalysisDlg::MatrixDoubleClicked(int row, int column) {
  // The cell's forgetting curve: row r is repetition r; in row 1 the column
  // picks the lapses, elsewhere the A-Factor category.
  filling_ = true;
  Notebook->setCurrentIndex(apForgettingCurves);
  RepTabSet->setCurrentIndex(row);
  ForgettingCurveRepetition = row + 1;
  LapsesTabSet->setVisible(row == 0);
  AFTabSet->setVisible(row != 0);
  QTabBar* rowTabs = row == 0 ? LapsesTabSet : AFTabSet;
  // The lapses bar ends at 10, so in the first row columns 10 to 19 all open its last tab.
  const int tab = row == 0 ? std::min(column, 10) : column;
  rowTabs->setCurrentIndex(tab);
  ForgettingCurveRow = tab + 1;
  filling_ = false;
  RefreshPage();
}

void TAnalysisDlg::SizeGrid() {
  // A column is never narrower than its widest value or heading: where the
  // window is too narrow for twenty of them, the grid scrolls.
  const QFontMetrics metrics(StringGrid1->font());
  int widest = 0;
  for (int c = 0; c < 20; ++c) {
    if (const QTableWidgetItem* head = StringGrid1->horizontalHeaderItem(c))
      widest = std::max(widest, metrics.horizontalAdvance(head->text()));
    for (int n = 0; n < 20; ++n)
      if (const QTableWidgetItem* cell = StringGrid1->item(n, c))
        widest = std::max(widest, metrics.horizontalAdvance(cell->text()));
  }
  // An even share of the window, unless the texts need more: a viewport of 760 gives 760 / 21 - 2
  // = 34, but a widest text of 30 raises it to 42. The least width is 30.
  const int width = std::max({StringGrid1->viewport()->width() / 21 - 2, widest + 12, 30});
  // The same share for the rows, and at least 11: a height of 300 gives 12, while 250 gives 9 and
  // becomes 11.
  int height = StringGrid1->viewport()->height() / 21 - 2;
  if (height <= 10) height = 11;
  StringGrid1->horizontalHeader()->setDefaultSectionSize(width);
  StringGrid1->verticalHeader()->setDefaultSectionSize(height);
}

void TAnalysisDlg::Run(TAnalysisCommand id) {
  switch (id) {
    case TAnalysisCommand::Next:
    case TAnalysisCommand::Previous: {
      QTabBar* tabs = CurrentTabSet();
      const int n = tabs->count();
      // Wraps round at both ends. Previous adds n - 1 so that the sum stays positive: with 4 tabs,
      // from tab 0, (0 + 3) % 4 = 3. The bar's currentChanged handler does the refresh.
      tabs->setCurrentIndex((tabs->currentIndex() + (id == TAnalysisCommand::Next ? 1 : n - 1)) % n);
      break;
    }
    case TAnalysisCommand::First: CurrentTabSet()->setCurrentIndex(0); break;
    case TAnalysisCommand::CutOffLeft:
      // Works on the data already in Graph, so painting is enough; RefreshPage would run the
      // page's builder again.
      if (CutOffLeft(Graph)) RepaintAll();
      break;
    case TAnalysisCommand::CutOffRight:
      if (CutOffRight(Graph)) RepaintAll();
      break;
    case TAnalysisCommand::CutOffTop:
      if (CutOffTop(Graph)) RepaintAll();
      break;
    case TAnalysisCommand::Close: close(); break;
    case TAnalysisCommand::Smooth:
      // Smoothing goes to the engine that the current page draws with; the matrix page draws with
      // neither.
      if (Page() == apCurves3D || Page() == apGraphs3D) Graph3D.Smooth();
      else if (Page() != apMatrices) Graph.Smooth();
      RepaintAll();
      break;
    case TAnalysisCommand::Rotate:
      Graph3D.Rotate();
      RepaintAll();
      break;
    case TAnalysisCommand::Print: {
      // The page alone, over the whole window.
      Bottom->hide();
      // Lays the window out at once, so the page has grown into the freed space before grab()
      // takes the picture.
      layout()->activate();
      const QImage image = grab().toImage();
      Bottom->show();
      layout()->activate();
      FormPrinterSeam->PrintImage(image, "Analysis");
      break;
    }
    case TAnalysisCommand::Help: HelpPagesSeam->ShowTopic("analysis"); break;
    case TAnalysisCommand::ViewMode:
      // Steps through the three filters and back to the first. The combo does not raise activated
      // for this, hence the call below.
      ViewCombo->setCurrentIndex((ViewCombo->currentIndex() + 1) % 3);
      ApplyViewFilter(ViewCombo->currentIndex());
      break;
  }
}

void TAnalysisDlg::closeEvent(QCloseEvent* event) {
  // The last chance for edits typed on a matrix page that was not left before closing.
  SaveMatrixEdits();
  SaveSettings();
  SaveWindowPlacement(this, "Analysis");
  QWidget::closeEvent(event);
  // The window goes with the next turn of the event loop; a new opening
  // until then makes a new one.
  if (event->isAccepted() && instance_ == this) instance_ = nullptr;
}

void TAnalysisDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Cell sizes are shares of the viewport and must be worked out anew for its new size.
  SizeGrid();
  RepaintAll();
}


}  // namespace kv
