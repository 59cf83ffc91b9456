; SPDX-License-Identifier: GPL-2.0-or-later
; A stand-in DOS doom2.exe for the launcher's tests: it writes its command
; tail (count byte, text, CR) and then the bytes of the DEFAULT.CFG it finds
; into RECORD.TXT in its current directory, and ends with exit code 0.
        cpu     8086
        bits    16

section header start=0
        db      'MZ'
        dw      file_size % 512                 ; bytes in the last page
        dw      (file_size + 511) / 512         ; pages
        dw      0                               ; relocations
        dw      HEADER_PARAGRAPHS
        dw      1000h                           ; extra paragraphs: 64 KiB for the stack
        dw      0FFFFh                          ; as much memory as there is
        dw      0                               ; SS, relative to the image
        dw      0FFFEh                          ; SP
        dw      0                               ; checksum
        dw      0                               ; IP: the first byte of the image
        dw      0                               ; CS
        dw      1Ch                             ; relocation table (empty)
        dw      0                               ; overlay
        align   16, db 0
HEADER_PARAGRAPHS equ 2

section program follows=header vstart=0
start:
        mov     ax, cs
        mov     ds, ax                  ; our data; ES still holds the PSP
        mov     ah, 3Ch                 ; create RECORD.TXT
        xor     cx, cx
        mov     dx, record_name
        int     21h
        jc      done
        mov     [record], ax

        push    ds                      ; the tail as it stands at PSP:80h
        mov     bx, ax
        mov     ax, es
        mov     ds, ax
        xor     cx, cx
        mov     cl, [80h]
        add     cx, 2                   ; count byte and CR
        mov     dx, 80h
        mov     ah, 40h
        int     21h
        pop     ds

        mov     ax, 3D00h               ; DEFAULT.CFG, when there is one
        mov     dx, config_name
        int     21h
        jc      close_record
        mov     [config], ax
copy:
        mov     bx, [config]
        mov     cx, BUFFER_SIZE
        mov     dx, buffer
        mov     ah, 3Fh
        int     21h
        jc      close_config
        test    ax, ax
        jz      close_config
        mov     cx, ax
        mov     bx, [record]
        mov     dx, buffer
        mov     ah, 40h
        int     21h
        jmp     copy
close_config:
        mov     bx, [config]
        mov     ah, 3Eh
        int     21h
close_record:
        mov     bx, [record]
        mov     ah, 3Eh
        int     21h
done:
        mov     ax, 4C00h
        int     21h

record_name     db      'RECORD.TXT', 0
config_name     db      'DEFAULT.CFG', 0
record          dw      0
config          dw      0
BUFFER_SIZE     equ     512
buffer          times BUFFER_SIZE db 0
program_end:

file_size equ HEADER_PARAGRAPHS * 16 + (program_end - start)
