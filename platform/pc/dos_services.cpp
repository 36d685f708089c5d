#include "dos_services.h"

#include <string>

#include "dos_files.h"
#include "machine.h"
#include "trace_events.h"

namespace pc {

// ---- The calls as programs make them ----

namespace {

int TraceFile(std::string_view op, std::string_view name, int result) {
    M().Emit(FileEvent(op, DosNameToHost(name), result));
    return result;
}

std::string HandleName(uint16_t handle) { return "#" + std::to_string(handle); }

}  // namespace

int DosOpen(std::string_view name, int accessMode, uint16_t& handle) {
    ServiceCall call;
    return TraceFile("open", name, M().files.Open(name, accessMode, handle));
}

int DosCreate(std::string_view name, uint16_t& handle) {
    ServiceCall call;
    return TraceFile("create", name, M().files.Create(name, handle));
}

int DosRead(uint16_t handle, uint8_t* bytes, size_t count, size_t& done) {
    ServiceCall call;
    int result = M().files.Read(handle, bytes, count, done);
    M().Emit(FileEvent("read", HandleName(handle), done, result));
    return result;
}

int DosWrite(uint16_t handle, const uint8_t* bytes, size_t count, size_t& done) {
    ServiceCall call;
    int result = M().files.Write(handle, bytes, count, done);
    M().Emit(FileEvent("write", HandleName(handle), done, result));
    return result;
}

int DosClose(uint16_t handle) {
    ServiceCall call;
    return TraceFile("close", HandleName(handle), M().files.Close(handle));
}

int DosFileSize(uint16_t handle, uint64_t& size) {
    ServiceCall call;
    return M().files.Size(handle, size);
}

// ---- The run time's buffered text output ----

namespace {

int FlushText(TextOutputFile& file) {
    if (file.used == 0) return 0;
    size_t done = 0;
    int error = DosWrite(file.handle, file.buffer.data(), file.used, done);
    size_t handed = file.used;
    file.used = 0;
    if (error) return error;
    return done < handed ? kIoDiskWrite : 0;
}

}  // namespace

int TextRewrite(TextOutputFile& file, std::string_view name) {
    file = TextOutputFile{};
    int error = DosCreate(name, file.handle);
    file.open = error == 0;
    return error;
}

int TextWrite(TextOutputFile& file, std::string_view bytes) {
    if (!file.open) return kIoFileNotOpen;
    for (unsigned char c : bytes) {
        file.buffer[file.used++] = c;
        if (file.used == file.buffer.size()) {
            if (int error = FlushText(file)) return error;
        }
    }
    return 0;
}

int TextClose(TextOutputFile& file) {
    if (!file.open) return kIoFileNotOpen;
    int error = FlushText(file);
    int closeError = DosClose(file.handle);
    file.open = false;
    return error ? error : closeError;
}

}  // namespace pc
