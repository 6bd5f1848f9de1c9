; A small PSID tune for the tests and the VICE check, assembled into a whole
; .sid file: at $1000, init sets the volume and voice 1's sound, play gates
; voice 1 on for 25 calls and off for 25 (half a second each at 50 calls a
; second) and counts its calls down from 0 at $1FFE/$1FFF. It uses only
; opcodes the tests' 6502 model knows.

        .cpu "6502"
sid             = $d400
calls           = $1ffe

        .text "PSID"
        .byte 0, 2              ; version
        .byte 0, $7c            ; data offset
        .byte 0, 0              ; load address: the data's first two bytes
        .byte >init, <init
        .byte >play, <play
        .byte 0, 1              ; songs
        .byte 0, 1              ; start song
        .byte 0, 0, 0, 0        ; speed: a video frame
        .text "test tune"
        .fill 32 - 9
        .text "duoframe"
        .fill 32 - 8
        .text "2026"
        .fill 32 - 4
        .byte 0, $14            ; flags: PAL, 6581
        .byte 0, 0, 0, 0
        .word $1000

        .logical $1000
init
        ldx #0
        stx calls
        stx calls+1
        stx count
        lda #$0f                ; volume
        sta sid+$18
        lda #$00                ; attack 2 ms, decay 6 ms
        sta sid+5
        lda #$f0                ; sustain full, release 6 ms
        sta sid+6
        lda #$45                ; 440 Hz on PAL: $1D45
        sta sid+0
        lda #$1d
        sta sid+1
        lda #$10                ; triangle, gate off
        sta sid+4
        rts

play
        dec calls               ; counts down from 0
        lda calls
        cmp #$ff
        bne +
        dec calls+1
+       dec count
        bpl +
        lda #49
        sta count
+       ldx #$11                ; 49-25: gate on, 24-0: off
        lda count
        cmp #25
        bcs +
        ldx #$10
+       stx sid+4
        rts

count   .byte 0
        .endlogical
