#pragma once
// A developer's read-only board, drawn by the back-end over the game and over the platform's
// own overlays: a title and rows of cells in columns, which whoever fills it supplies as plain
// text. It knows nothing of what it shows; its source decides what it holds and whether it may
// open at all. While open it takes its own keys (close, scroll) before the game; while closed it
// takes none but the one that opens it.

#include <string>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/input/Key.hpp"

namespace lh {

/// The running engine's inspector board. Main thread only.
class InspectorPanel final : public EngineService {
public:
    /// How a row or a cell is coloured.
    enum class Tone { Plain, Heading, Header, Good, Warn, Bad, Dim };

    /// One cell: its text in a column `width` characters wide (0: the rest of the row).
    struct Cell {
        std::string text;
        int width = 0;
        Tone tone = Tone::Plain;  ///< Plain takes the row's tone
    };
    /// One line of the board.
    struct Row {
        std::vector<Cell> cells;
        Tone tone = Tone::Plain;
    };
    /// What the board shows.
    struct Content {
        std::string title;
        std::vector<Row> rows;
    };

    /// Opens and closes the board when it may open.
    static constexpr Key kToggleKey = Key::F9;

    /// The running engine's board.
    static InspectorPanel& Current();

    /// Whether it may open (its source says so); false also closes it.
    void SetAvailable(bool available);
    bool available() const { return m_available; }
    /// Opens it when available; true when it is open afterwards.
    bool Open();
    void Close() { m_open = false; }
    bool isOpen() const { return m_open; }

    /// Replaces what it shows; the scroll position is kept where the rows allow.
    void SetContent(Content content);
    const Content& content() const { return m_content; }

    /// How many rows the back-end fits on the screen; scrolling keeps within them.
    void SetVisibleRows(int rows);
    int visibleRows() const { return m_visibleRows; }
    /// The first row shown.
    int firstRow() const { return m_firstRow; }
    /// Scrolls by `rows` (negative: up), within the content.
    void ScrollBy(int rows);
    /// Scrolls by whole screens.
    void PageBy(int pages) { ScrollBy(pages * (m_visibleRows > 1 ? m_visibleRows - 1 : 1)); }

    /// A key went down. kToggleKey opens or closes it (when available); while it is open,
    /// Escape and gamepad B close it, the up and down arrows, the D-pad and the stick scroll by
    /// a row, Left, Right and the shoulders by a screen. True when it took the key, which the
    /// game must then not see.
    bool HandleKey(Key key);
    /// The mouse wheel turned `notches` (positive: away from the user, scrolling up); true when
    /// the board is open and took it.
    bool Wheel(int notches);

    /// Rows one wheel notch scrolls.
    static constexpr int kWheelRows = 3;

private:
    void Clamp();

    Content m_content;
    bool m_available = false;
    bool m_open = false;
    int m_visibleRows = 1;
    int m_firstRow = 0;
};

}  // namespace lh
