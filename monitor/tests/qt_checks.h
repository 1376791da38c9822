// Qt's model checker with its complaints collected, so that a test can assert that it stayed
// silent.
#pragma once

#include <QAbstractItemModelTester>
#include <QtGlobal>
#include <string>
#include <vector>

namespace panelor_test {

/// Collects Qt's warnings while it lives.
class QtWarnings {
 public:
  QtWarnings() {
    messages().clear();
    previous_ = qInstallMessageHandler(&Handler);
  }
  ~QtWarnings() { qInstallMessageHandler(previous_); }
  static std::vector<std::string>& messages() {
    static std::vector<std::string> all;
    return all;
  }

 private:
  static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) messages().push_back(text.toStdString());
  }
  QtMessageHandler previous_;
};

}  // namespace panelor_test
