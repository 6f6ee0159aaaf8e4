/*
 * Maps a system error code to the English message for it, so that the exceptions raised by the
 * doubles read like the Win32 ports' own. A code without a case gets a generic text that shows the
 * number; for example, 7 gives "Unknown error 7.".
 */
#include "system_texts.h"

namespace fakes {

std::string system_text(std::uint32_t code)
{
    switch (code) {
        case kErrorFileNotFound:
            return "The system cannot find the file specified.";
        case kErrorPathNotFound:
            return "The system cannot find the path specified.";
        case kErrorAccessDenied:
            return "Access is denied.";
        case kErrorSharingViolation:
            return "The process cannot access the file because it is being used by another process.";
        case kErrorDiskFull:
            return "There is not enough space on the disk.";
        case kErrorInvalidName:
            return "The filename, directory name, or volume label syntax is incorrect.";
        case kErrorUnableToRemoveReplaced:
            return "Unable to remove the file to be replaced.";
        case kErrorServiceDoesNotExist:
            return "The specified service does not exist as an installed service.";
        default:
            return "Unknown error " + std::to_string(code) + ".";
    }
}

}  // namespace fakes
