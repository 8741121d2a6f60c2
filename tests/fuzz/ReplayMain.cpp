// Without libFuzzer: runs the target once over every file given (files or folders).
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// Runs a linked fuzz target on saved inputs: main takes files and folders from its arguments, and
// runFile passes each file's bytes to the target, returning 1 or 0 for the count that decides the
// exit code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int runFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return 1;
}

int main(int argc, char** argv)
{
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith('-'))
            continue;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files);
            while (it.hasNext())
                runs += runFile(it.next());
        } else {
            runs += runFile(arg);
        }
    }
    std::printf("replayed %d inputs\n", runs);
    // With no file read the exit code is 1, so an empty folder or a wrong path doesn't pass for a
    // successful replay.
    return runs > 0 ? 0 : 1;
}
