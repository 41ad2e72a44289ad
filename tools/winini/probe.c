/* Reads or writes one key of an INI file with the desktop's profile functions. */
#include <stdio.h>
#include <string.h>
#include <windows.h>
int main(int argc, char **argv) {
    char buf[2048];
    if (argc == 5 && !strcmp(argv[1], "get")) {
        GetPrivateProfileStringA(argv[3], argv[4], "<default>", buf, sizeof buf, argv[2]);
        for (const char *p = buf; *p; ++p) printf(*p >= 32 && *p < 127 ? "%c" : "\\x%02x", (unsigned char)*p);
        printf("\n");
        return 0;
    }
    if (argc == 6 && !strcmp(argv[1], "set"))
        return WritePrivateProfileStringA(argv[3], argv[4], argv[5], argv[2]) ? 0 : 1;
    if (argc == 2 && !strcmp(argv[1], "acp"))
        return printf("%u\n", GetACP()) < 0;
    fprintf(stderr, "usage: probe get FILE SECTION KEY | set FILE SECTION KEY VALUE | acp\n");
    return 2;
}
