# Most of a compile here is parsing Qt's headers: about 70 % of a core file's CPU time with -O2 -g
# (a file parsed with -fsyntax-only costs 21 of its 30 s). Each family of targets compiles the
# common headers once and the others reuse that: the core (and kvpx), the tests, the window, the
# window's tests. -DKV_PCH=OFF builds without, which shows an include a file forgot.
option(KV_PCH "Precompile the common Qt and standard headers" ON)

set(KV_PCH_CORE
  <algorithm> <array> <atomic> <cstdint> <cstring> <functional> <memory> <mutex> <optional>
  <vector>
  <QByteArray> <QColorSpace> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QImage>
  <QImageReader> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QSet> <QSize>
  <QStandardPaths> <QString> <QStringList> <QTextStream> <QThread> <QtEndian>)
set(KV_PCH_TESTS <thread> <QBuffer> <QDeadlineTimer> <QGuiApplication> <QPainter> <QProcess>
  <QSignalSpy> <QTemporaryDir> <QTest>)
set(KV_PCH_WIDGETS <QAction> <QApplication> <QDialog> <QGroupBox> <QHBoxLayout> <QKeyEvent>
  <QLabel> <QPainter> <QPointer> <QPushButton> <QRadioButton> <QTimer> <QUrl> <QVBoxLayout>)

# kv_precompile(TARGET HEADER...): TARGET compiles these headers once for itself.
function(kv_precompile target)
  if(KV_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# kv_reuse_precompiled(TARGET FROM): TARGET's files start from FROM's precompiled headers. Both
# must compile with the same options; differing definitions that no header reads do no harm.
function(kv_reuse_precompiled target from)
  if(KV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
