import zlib, struct, sys, json, os
def png(path, w, h, px):
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *px(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
T=(0,0,0,0)
def box(c, inset=2):
    def f(x,y):
        if inset<=x<16-inset and inset<=y<16-inset:
            edge = x in (inset,15-inset) or y in (inset,15-inset)
            return (c[0]//2,c[1]//2,c[2]//2,255) if edge else (*c,255)
        return T
    return f
def two_boxes(c):
    def f(x,y):
        a = 1<=x<9 and 1<=y<9; b = 7<=x<15 and 7<=y<15
        if b: return (*c,255) if not (x in (7,14) or y in (7,14)) else (c[0]//2,c[1]//2,c[2]//2,255)
        if a: return (*[min(255,v+60) for v in c],255) if not (x in (1,8) or y in (1,8)) else (c[0]//2,c[1]//2,c[2]//2,255)
        return T
    return f
def plus(c):
    return lambda x,y: (*c,255) if (6<=x<=9 and 2<=y<=13) or (6<=y<=9 and 2<=x<=13) else T
def minus(c):
    return lambda x,y: (*c,255) if (6<=y<=9 and 2<=x<=13) else T
def cross(c):
    return lambda x,y: (*c,255) if abs(x-y)<=1 and 2<=x<=13 or abs(x+y-15)<=1 and 2<=x<=13 else T
def pages(c, n):
    def f(x,y):
        for k in range(n):
            ox=k*3; oy=k*3
            if ox+1<=x<ox+10 and oy+1<=y<oy+11:
                if x in (ox+1,ox+9) or y in (oy+1,oy+10): return (40,40,40,255)
        for k in range(n):
            ox=k*3; oy=k*3
            if ox+1<=x<ox+10 and oy+1<=y<oy+11: return (*c,255)
        return T
    return f
def pencil(c):
    return lambda x,y: (*c,255) if abs((15-x)-y)<=1 and 2<=x<=13 else ((60,60,60,255) if x<=3 and y>=12 else T)
def arrow_down(c):
    return lambda x,y: (*c,255) if (6<=x<=9 and 2<=y<=8) or (y>=8 and abs(x-7.5)<=(13-y)) and y<=13 else T
def arrow_up(c):
    return lambda x,y: (*c,255) if (6<=x<=9 and 7<=y<=13) or (y<=7 and abs(x-7.5)<=(y-2)) and y>=2 else T
def cyl(c):
    def f(x,y):
        if 3<=x<=12 and 2<=y<=13:
            return (*c,255) if not (y in (2,13) or x in (3,12) or y==5) else (c[0]//2,c[1]//2,c[2]//2,255)
        return T
    return f
def flame(c):
    def f(x,y):
        d=((x-7.5)**2)/16+((y-9)**2)/36
        return (*c,255) if d<=1 and y>=2 else T
    return f
def undo(c):
    def f(x,y):
        r=((x-8)**2+(y-9)**2)**0.5
        if 4<=r<=6 and not (x<8 and y>9): return (*c,255)
        if 1<=x<=6 and 2<=y<=7 and x+y>=6 and x<=6 and y<=7 and (x-1)+(7-y)<=6: return (*c,255)
        return T
    return f
icons = {
 'IDB_CE_PART': box((70,130,200)),
 'IDB_CE_ASSEMBLY': two_boxes((220,150,50)),
 'IDB_CE_BODY': box((150,150,150),3),
 'IDB_CE_SOURCE': flame((220,70,40)),
 'IDB_A_ADD': plus((40,150,60)),
 'IDB_DB_REMOVE': cross((200,40,40)),
 'IDB_A_EDIT': pencil((200,150,40)),
 'IDB_A_COPY': pages((240,240,250),2),
 'IDB_A_COPY_ALL': pages((220,235,255),3),
 'IDB_A_PASTE': box((210,180,120),2),
 'IDB_A_EXPAND_ALL': arrow_down((60,110,190)),
 'IDB_A_COLLAPSE': arrow_up((60,110,190)),
 'IDB_DB_EDB': cyl((110,160,110)),
 'IDB_A_INSERT': plus((60,110,190)),
 'IDB_A_UNDO': undo((60,110,190)),
 'IDB_A_IMPORT_FEATURE_ERROR': flame((230,160,20)),
 'IDB_DB_ACTIVE_PROJECT': box((40,150,60),2),
 'IDB_DB_REBUILD': undo((200,120,40)),
 'IDB_DB_DISP_GEOMETRY': two_boxes((70,130,200)),
 'IDB_DB_STOP': box((200,40,40),3),
 'IDB_A_EXPAND_DEFINED': arrow_down((40,150,60)),
 'IDB_DB_CE_IMPORT': arrow_down((120,90,160)),
 'IDB_DB_CE_EXPORT': arrow_up((120,90,160)),
 'IDB_DB_MATERIALS_PRIORITIES': pages((200,220,200),3),
}
for name, f in icons.items():
    png('png/%s.png' % name.lower(), 16, 16, f)
json.dump({'bitmaps': [{'name': n, 'type': 'PNG', 'png': 'png/%s.png' % n.lower()} for n in icons]}, open('resource.json','w'), indent=1)
