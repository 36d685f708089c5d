; Fades the picture out in 64 steps and in in 63 until a key, each step the
; 768 DAC bytes sent to port 3C9h at the start of a vertical retrace, as the
; request form fades.
%include "common.inc"
start:  call picture
        call make_target
.cycle: mov bl, 63
.out:   call step
        jnz .done
        dec bl
        jns .out
        mov bl, 1
.in:    call step
        jnz .done
        inc bl
        cmp bl, 64
        jb .in
        jmp .cycle
.done:  jmp finish

; One step at bl / 63; ZF clear when a key came.
step:   push bx
        mov bh, 63
        call scale
        mov dx, 03DAh
.end:   in al, dx               ; the end of a retrace in progress
        test al, 8
        jnz .end
.begin: in al, dx               ; then the start of the next
        test al, 8
        jz .begin
        cli
        mov dx, 03C8h
        xor al, al
        out dx, al
        inc dx
        mov si, scaled
        mov cx, 768
        rep outsb
        sti
        pop bx
        call key_waiting
        ret
