// The options dialog as a user sees it, in English, German and French: opened through the ShowOptionsDialog
// export on the bundled sample's settings, every page is shown and every visible text measured in the font
// its control uses. No text may be cut: a caption, label, check box, radio button, button, group caption,
// drop-down item or column header must fit inside its control, and every control inside the dialog. The
// third column of both grids fills the grid's width, before and after the dialog is made larger. The instance
// has received the sample's first block, which the Test page offers and runs. English and German pictures of
// every page, and of the Test page after "Run", go to the build folder.
#include <windows.h>
//
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialog/win32/gdi_handles.h"
#include "dialog_driver.h"
#include "driven_dialog.h"
#include "host_session.h"
#include "plugin_library.h"

namespace quendra::host {
namespace {

using namespace dialog_driver;

constexpr const char* kPageSlugs[] = {"xml-data", "xml-nodes",   "characters-translation",
                                      "filter",   "data-format", "test"};
constexpr int kPages = 6;
constexpr int kTestPage = 5;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bundled sample's settings (rules, a filter, a date and time format), with what the sample leaves out
// so that every page has something to show: a date format of its own and a "String variables" translation
// map (codes 9 to 13 and upper case), whose character 9 is selected. (A "Data packet" map in upper case
// would hide the root element from the parser, and the Test page would show no rows.)
std::string SampleSettings() {
  std::string ini = ReadFile(std::string(QUENDRA_SAMPLES) + "/weather.ini");
  if (ini.find("\r\nDate format=") == std::string::npos) {
    const std::size_t common = ini.find("[Common]\r\n");
    if (common != std::string::npos) ini.insert(common + 10, "Date format=YYYY-MM-DD\r\n");
  }
  if (ini.find("[Translation]") == std::string::npos) {
    std::string map = "N%0d%0aN%0d%0a1%0d%0a";
    for (int code = 0; code < 9; ++code) map += "%0d%0a";
    map += "C32%0d%0aS<LF>%0d%0a%0d%0a%0d%0aR%0d%0a";
    ini += "\r\n[Translation]\r\nType=1\r\nCharacter=9\r\nMap1=" + map + "\r\n";
  }
  return ini;
}

// The bundled sample's first block, as the instance cuts it.
std::string FirstSampleBlock() {
  const std::string stream = ReadFile(std::string(QUENDRA_SAMPLES) + "/weather.xml");
  const std::size_t end = stream.find("</Weather>");
  return end == std::string::npos ? std::string() : stream.substr(0, end + 10);
}

// Failure messages reach the terminal as UTF-8; the dialog's texts are in the ANSI code page.
std::string Utf8(const std::string& ansi) {
  const int wide_length =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), wide_length);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.data(), length, nullptr, nullptr);
  return out;
}

std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// What a control with prefix processing draws: "&&" as "&", a lone "&" not at all.
std::string Drawn(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

SIZE Extent(HDC dc, const std::string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// The extent of `text` broken between words at `width`, as a multi-line control draws it.
SIZE WrappedExtent(HDC dc, const std::string& text, int width, bool prefix) {
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (prefix ? 0 : DT_NOPREFIX));
  return {r.right - r.left, r.bottom - r.top};
}

struct Look {
  bool found = false;
  std::vector<std::string> clipped;   // one line per text that does not fit
  std::vector<std::string> stretch;   // one line per grid whose third column does not fill it
  std::vector<std::string> content;   // what the sample's settings should have put on the pages
  std::vector<std::string> pictures;  // screenshots that did not come
  int grown_filter_expression = 0;    // how much wider the Filter grid's third column became on resizing
  int grown_filter_grid = 0;
};

class Inspector {
 public:
  Inspector(HWND dialog, std::string language, Look& look)
      : dialog_(dialog), language_(std::move(language)), look_(look) {}

  // Every visible text of the dialog as it is shown now.
  void CheckTexts(const std::string& where) {
    RECT area;
    GetClientRect(dialog_, &area);
    MapWindowPoints(dialog_, nullptr, reinterpret_cast<POINT*>(&area), 2);
    std::vector<HWND> windows;
    EnumChildWindows(
        dialog_,
        [](HWND hwnd, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
      if (!IsWindowVisible(hwnd) || GetParent(hwnd) != dialog_) continue;
      RECT outer;
      GetWindowRect(hwnd, &outer);
      if (outer.left < area.left || outer.top < area.top || outer.right > area.right ||
          outer.bottom > area.bottom)
        Report(where, hwnd, "lies outside the dialog's client area");
      CheckText(where, hwnd);
    }
  }

  // The third column of `grid` takes what the other columns leave of the client width; answers its width
  // and the grid's.
  std::pair<int, int> CheckStretch(const std::string& where, const std::string& grid_name) {
    HWND grid = Control(dialog_, grid_name);
    RECT client;
    GetClientRect(grid, &client);
    const int sum = ColumnsWidth(grid);
    if (sum != client.right) ReportColumns(where, grid_name, sum, client.right);
    return {static_cast<int>(Send(grid, LVM_GETCOLUMNWIDTH, 2)), client.right};
  }

  // A grid that shows what the dialog found: every cell's text fits its column, unless the text is wider
  // than the whole grid, and the columns fill the grid at least (the list scrolls sideways when they need
  // more).
  void CheckCells(const std::string& where, const std::string& grid_name) {
    constexpr int kCellMargins = 12;  // the list view draws a cell's text this far inside its column
    HWND grid = Control(dialog_, grid_name);
    RECT client;
    GetClientRect(grid, &client);
    for (const auto& line : GridLines(grid)) {
      for (std::size_t c = 0; c < line.size(); ++c) {
        const int column = static_cast<int>(Send(grid, LVM_GETCOLUMNWIDTH, c));
        const int text =
            static_cast<int>(Send(grid, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(line[c].c_str())));
        if (text + kCellMargins > column && column < client.right)
          look_.clipped.push_back(language_ + ", " + where + ": " + grid_name + " cannot show \"" + line[c] +
                                  "\": it needs " + std::to_string(text + kCellMargins) +
                                  " pixels, its column has " + std::to_string(column));
      }
    }
    const int sum = ColumnsWidth(grid);
    if (sum < client.right) ReportColumns(where, grid_name, sum, client.right);
  }

 private:
  static int ColumnsWidth(HWND grid) {
    int sum = 0;
    for (int c = 0; c < ColumnCount(grid); ++c) sum += static_cast<int>(Send(grid, LVM_GETCOLUMNWIDTH, c));
    return sum;
  }

  void ReportColumns(const std::string& where, const std::string& grid_name, int sum, int client) {
    look_.stretch.push_back(language_ + ", " + where + ": the columns of " + grid_name + " are " +
                            std::to_string(sum) + " wide together, its client area " +
                            std::to_string(client));
  }

  void Report(const std::string& where, HWND hwnd, const std::string& what) {
    look_.clipped.push_back(Utf8(language_ + ", " + where + ": " + ControlName(dialog_, hwnd) + " (" +
                                 ClassOf(hwnd) + " \"" + Text(hwnd) + "\") " + what));
  }

  void Fits(const std::string& where, HWND hwnd, const std::string& text, SIZE need, SIZE room) {
    if (need.cx <= room.cx && need.cy <= room.cy) return;
    Report(where, hwnd,
           "cannot show \"" + text + "\": it needs " + std::to_string(need.cx) + "x" +
               std::to_string(need.cy) + " pixels, the control has " + std::to_string(room.cx) + "x" +
               std::to_string(room.cy));
  }

  void CheckText(const std::string& where, HWND hwnd) {
    const std::string cls = ClassOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    const SIZE room{client.right, client.bottom};
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    WindowDc dc(hwnd);
    SelectedObject font(dc.get(), reinterpret_cast<HGDIOBJ>(Send(hwnd, WM_GETFONT)));
    const std::string text = Text(hwnd);

    if (cls == "Static") {
      if ((style & SS_TYPEMASK) == SS_ETCHEDHORZ || text.empty()) return;
      // A static control breaks its text between words at its width: all lines must be within its height.
      const bool prefix = (style & SS_NOPREFIX) == 0;
      Fits(where, hwnd, text, WrappedExtent(dc.get(), text, room.cx, prefix), room);
    } else if (cls == "Button") {
      if (text.empty()) return;
      const LONG type = style & BS_TYPEMASK;
      const std::string drawn = Drawn(text);
      const SIZE extent = Extent(dc.get(), drawn);
      if (type == BS_GROUPBOX) {
        // The caption is drawn 7 pixels in from either side of the frame.
        Fits(where, hwnd, drawn, {extent.cx + 14, extent.cy}, room);
      } else if ((type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                  type == BS_AUTORADIOBUTTON) &&
                 (style & BS_PUSHLIKE) == 0) {
        // The mark (12 pixels at 96 dpi, plus one), then half a digit's width, then the text with a
        // one-pixel focus rectangle around it.
        const int mark = 12 * GetDeviceCaps(dc.get(), LOGPIXELSX) / 96 + 1;
        const int gap = Extent(dc.get(), "0").cx / 2;
        Fits(where, hwnd, drawn, {mark + gap + extent.cx + 1, std::max<LONG>(extent.cy, mark)}, room);
      } else if (style & BS_MULTILINE) {
        // A push button's frame and focus rectangle take 4 pixels on each side and 3 above and below. A label
        // the button wraps itself is drawn into a box as wide as its widest line, where it may break once
        // more and lose its last line: each line of the text must fit on its own.
        SIZE lines{0, 0};
        std::size_t from = 0;
        while (from <= text.size()) {
          std::size_t end = text.find('\n', from);
          if (end == std::string::npos) end = text.size();
          std::string line = text.substr(from, end - from);
          if (!line.empty() && line.back() == '\r') line.pop_back();
          const SIZE line_extent = Extent(dc.get(), Drawn(line));
          lines.cx = std::max(lines.cx, line_extent.cx);
          lines.cy += line_extent.cy;
          from = end + 1;
        }
        Fits(where, hwnd, Drawn(text), {lines.cx + 8, lines.cy + 6}, room);
      } else {
        Fits(where, hwnd, drawn, {extent.cx + 8, extent.cy + 6}, room);
      }
    } else if (cls == "ComboBox") {
      // Each item shows beside the arrow button, inside the field's edges.
      const int count = static_cast<int>(Send(hwnd, CB_GETCOUNT));
      const int chrome = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
      for (int i = 0; i < count; ++i) {
        char item[512] = {};
        if (Send(hwnd, CB_GETLBTEXTLEN, i) >= static_cast<LRESULT>(sizeof item)) continue;
        Send(hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        const SIZE extent = Extent(dc.get(), item);
        Fits(where, hwnd, item, {extent.cx + chrome, extent.cy}, room);
      }
    } else if (cls == WC_LISTVIEWA) {
      HWND header = reinterpret_cast<HWND>(Send(hwnd, LVM_GETHEADER));
      WindowDc header_dc(header);
      SelectedObject header_font(header_dc.get(), reinterpret_cast<HGDIOBJ>(Send(header, WM_GETFONT)));
      const int count = ColumnCount(hwnd);
      for (int i = 0; i < count; ++i) {
        char title[256] = {};
        HDITEMA item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = title;
        item.cchTextMax = sizeof title;
        Send(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        RECT bounds{};
        Send(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&bounds));
        // A header item keeps a margin of 6 pixels either side of its text.
        const SIZE extent = Extent(header_dc.get(), title);
        Fits(where, hwnd, title, {extent.cx + 12, extent.cy},
             {bounds.right - bounds.left, bounds.bottom - bounds.top});
      }
    }
  }

  HWND dialog_;
  std::string language_;
  Look& look_;
};

void InspectDialog(const char* language, const char* shots, Look& look) {
  HWND dialog = WaitForDialog();
  if (!dialog) return;
  look.found = true;
  Inspector inspector(dialog, language, look);
  for (int page = 0; page < kPages; ++page) {
    ShowPage(dialog, page);
    const std::string where = std::string("page ") + kPageSlugs[page];
    inspector.CheckTexts(where);
    if (page == 1) inspector.CheckStretch(where, "XMLs");
    if (page == 3) inspector.CheckStretch(where, "Filters");
    if (shots != nullptr &&
        !Screenshot(std::string("options-") + shots + "-" + std::to_string(page) + "-" + kPageSlugs[page],
                    dialog))
      look.pictures.push_back(std::string(shots) + " page " + std::to_string(page));
  }

  // The pages show the sample's settings.
  auto expect = [&](bool holds, const std::string& what) {
    if (!holds) look.content.push_back(std::string(language) + ": " + what);
  };
  expect(Send(Control(dialog, "XMLs"), LVM_GETITEMCOUNT) == 7, "the seven rules of the sample");
  expect(Send(Control(dialog, "Filters"), LVM_GETITEMCOUNT) == 1, "the sample's filter");
  expect(Text(Control(dialog, "BegSign")) == "Weather", "the sample's root node name");
  expect(Text(Control(dialog, "FmtDate")) == "YYYY-MM-DD", "the date format");
  expect(Send(Control(dialog, "lbTranslations"), LB_GETCOUNT) == 4, "four lines of the translation map");
  expect(Send(Control(dialog, "edtSample"), WM_GETTEXTLENGTH) > 200, "the received block as the sample");

  // The Test page after "Run": the sample's rows and the warnings list, every text still in its control.
  ShowPage(dialog, kTestPage);
  Send(Control(dialog, "btnRun"), BM_CLICK);
  Send(dialog, kMsgPaintNow);
  // Seven rows (one per leaf element) of six standard values, the station's id and site and the leaf's value;
  // the wind's direction in two of them.
  HWND rows = Control(dialog, "TestRows");
  expect(Send(rows, LVM_GETITEMCOUNT) == 65, "the 65 values of the sample's block");
  // The first row's own values in view: its ninth line, "Time", selected.
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(rows, LVM_SETITEMSTATE, 8, reinterpret_cast<LPARAM>(&state));
  inspector.CheckTexts("page test, after running");
  inspector.CheckCells("page test, after running", "TestRows");
  if (shots != nullptr &&
      !Screenshot(std::string("options-") + shots + "-" + std::to_string(kTestPage) + "-test-after-run",
                  dialog))
    look.pictures.push_back(std::string(shots) + " test page after running");

  // Larger by hand: the grids' third columns take all the new width.
  ShowPage(dialog, 3);
  const auto [expression_before, grid_before] = inspector.CheckStretch("before resizing", "Filters");
  RECT r;
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + 150, r.bottom - r.top + 60,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Send(dialog, kMsgPaintNow);
  const auto [expression_after, grid_after] = inspector.CheckStretch("after resizing", "Filters");
  look.grown_filter_expression = expression_after - expression_before;
  look.grown_filter_grid = grid_after - grid_before;
  inspector.CheckTexts("page filter, resized");
  ShowPage(dialog, 1);
  inspector.CheckStretch("after resizing", "XMLs");
  inspector.CheckTexts("page xml-nodes, resized");
  Send(Control(dialog, "btnCancel"), BM_CLICK);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

TEST(DialogLayoutTest, NoTextIsCutAndTheThirdColumnsStretchInEveryLanguage) {
  const ScratchFolder dir("quendra-layout-");
  const std::string ini = dir.File("settings.ini");

  struct Case {
    const char* language;
    const char* shots;  // the pictures' language part, or none
  };
  const Case cases[] = {{"EN", "en"}, {"DE", "de"}, {"FR", nullptr}};
  // The file exists from the start, so no load falls back to the registry.
  std::ofstream(ini, std::ios::binary) << SampleSettings();
  PluginLibrary library(QUENDRA_PLUGIN_PATH);
  SessionOptions options;
  options.settings = ini;
  options.registry_path = "Software\\QuendraLayoutTest\\" + std::to_string(GetCurrentProcessId());
  HostSession session(library, options);
  // The block the Test page offers as its sample.
  EXPECT_EQ(std::string(session.process(FirstSampleBlock(), 0).text), FirstSampleBlock() + "<{[::]}>");
  ASSERT_FALSE(FirstSampleBlock().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Afresh for each language: closing stores the bounds, and each language starts at its own least size.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << SampleSettings();
    Look look;
    ShowOptionsDriven(
        library, ini, [&] { InspectDialog(c.language, c.shots, look); }, c.language);

    ASSERT_TRUE(look.found) << "the dialog window was not found";
    EXPECT_TRUE(look.clipped.empty()) << "texts that do not fit:" << Lines(look.clipped);
    EXPECT_TRUE(look.stretch.empty()) << Lines(look.stretch);
    EXPECT_TRUE(look.content.empty()) << "the pages do not show:" << Lines(look.content);
    EXPECT_TRUE(look.pictures.empty()) << "no screenshot of:" << Lines(look.pictures);
    EXPECT_EQ(look.grown_filter_grid, 150);
    EXPECT_EQ(look.grown_filter_expression, look.grown_filter_grid);
  }
}

}  // namespace
}  // namespace quendra::host
