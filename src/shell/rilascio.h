#pragma once
// Files dropped on the web view from a file manager. A file manager offers
// them as text/uri-list, and WebKitGTK no longer turns the file:// lines of
// such a drop into File objects for the page (a page could write those
// lines itself), so the page would get only text and the drop would end as
// a refused navigation to the file. The shell takes the drop instead and
// opens its local files as files opened from the system are opened.
// The drag still passes through the web view up to the drop, so the page
// sees it come and go (its drop hint), and drags that start in the page
// stay WebKit's.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace quibra {

class Rilascio {
 public:
  // apri: the dropped URIs, when they hold local files.
  explicit Rilascio(std::function<void(const std::vector<std::string>&)> apri);
  ~Rilascio();
  Rilascio(const Rilascio&) = delete;
  Rilascio& operator=(const Rilascio&) = delete;

  // Takes the drops on this widget (the web view); once.
  void accetta(GtkWidget* widget);

 private:
  static gboolean onDragDrop(GtkWidget*, GdkDragContext*, gint x, gint y, guint tempo, gpointer self);
  static void onDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info,
                                 guint tempo, gpointer self);

  const std::function<void(const std::vector<std::string>&)> apri_;
  // The drop whose list of files was asked for, until it arrives.
  GdkDragContext* rilascio_ = nullptr;
};

}  // namespace quibra
