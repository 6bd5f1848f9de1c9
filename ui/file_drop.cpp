/*
 * Accepts dropped data only when it holds exactly one URL and that URL names a local file.
 */
#include "file_drop.h"

#include <QMimeData>
#include <QUrl>


namespace duoframe {

QString DroppedFilePath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

}  // namespace duoframe
